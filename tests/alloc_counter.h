// alloc_counter.h -- an operator new that counts what a test lets it count, and can fail one
//
// Include it in exactly one file of a test binary: it replaces the binary's global
// operator new and delete. Everything it does besides counting is plain malloc and free.
#pragma once

#include <cstdlib>
#include <new>

namespace {

// Allocations seen while `countingAllocations` is set; only the including file touches them.
bool countingAllocations = false;
int allocationsCounted = 0;
// While counting, the allocation that brings the count to this (when above 0) throws
// std::bad_alloc instead, as when memory runs out.
int failingAllocation = 0;

void* Allocate(std::size_t size) {
    if (countingAllocations && ++allocationsCounted == failingAllocation) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
