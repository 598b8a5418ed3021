# Cinderwick's front door. `make run` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps release asan test run bench windows clean

all: release

deps:
	@tools/install-deps.sh core

release: deps
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/release -j $(JOBS)

asan: deps
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINDER_SANITIZE=ON -DCINDER_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/asan -j $(JOBS)

test: release asan
	@tools/run-tests.sh build/release build/asan

run: release
	@build/release/app/cinderwick

clean:
	rm -rf build
