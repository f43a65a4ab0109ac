# Shortcuts for the scripts under scripts/.
.PHONY: run test build
run:
	bash scripts/run.sh $(ARGS)
test:
	bash scripts/test.sh
build:
	bash scripts/build.sh build
