# Shortcuts for the scripts under scripts/.
.PHONY: run test build bench
run:
	bash scripts/run.sh $(ARGS)
test:
	bash scripts/test.sh
build:
	bash scripts/build.sh build
bench:
	bash scripts/build.sh build && build/xprismoire-bench
