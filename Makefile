# Shortcuts for the scripts under scripts/.
.PHONY: run test build bench check package
run:
	bash scripts/run.sh $(ARGS)
test:
	bash scripts/test.sh
build:
	bash scripts/build.sh build
bench:
	bash scripts/build.sh build && build/xprismoire-bench
# The unit tests alone: the core, no server, in seconds.
check:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build --target xprismoire_unit_tests -j"$$(nproc)"
	ctest --test-dir build -L unit --output-on-failure -j"$$(nproc)"
# The Debian package, here: a build of its own for /usr, so that the data
# directory compiled into the program is the packaged one.
package:
	bash scripts/package.sh build-deb .
