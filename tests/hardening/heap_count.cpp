// A live-heap account of a whole process, loaded into it with LD_PRELOAD: every allocation and
// release through the C library's allocator (malloc, calloc, realloc, reallocarray, free,
// posix_memalign, aligned_alloc, memalign, valloc, pvalloc) and through operator new and delete
// (every form) is counted, each by the bytes the allocator reserved for it
// (malloc_usable_size), so the count of live bytes is what the process holds on its heap.
// glfwSwapBuffers is wrapped too, so that allocations can be told apart by the frame they fall
// in. The counters are atomics, touched without a lock from every thread.
//
// An allocation is the program's own when the first caller outside the C and C++ runtime
// libraries (which allocate on their callers' behalf: strdup, std::string) is the main
// program, or a library whose file name begins with one of the comma-separated prefixes in
// HEAP_COUNT_OWN_LIBRARIES; the others are the driver's and the libraries', whatever call of
// the program's led to them.
//
// Read from outside, by signals, while the process runs:
//   SIGUSR1  appends one line to the file HEAP_COUNT_OUT names: "live_bytes L live_blocks B
//            allocations A releases R main_thread_allocations M frames F own_live_bytes O
//            own_live_blocks P"; O and P count the program's own blocks allocated since
//            SIGUSR2 and not released yet.
//   SIGUSR2  from now on tells the program's own allocations from the others (O and P above),
//            and records the call stack of every allocation, on every thread, in the next
//            HEAP_COUNT_TRACE_FRAMES whole frames (10 by default); when they are over, writes
//            them to HEAP_COUNT_OUT, one line each: "allocation FRAME THREAD BYTES
//            kept|released own|other OBJECT+OFFSET..." (FRAME from the first traced frame,
//            THREAD "main" or the thread's name, BYTES what the allocator reserved, whether the
//            block outlived the trace, whose it is, and each return address as its object's
//            file and the offset in it, innermost first, for addr2line), then "traced frames N
//            allocations A own_allocations O kept_bytes K dropped D" (K: the bytes of the
//            traced allocations not released by the trace's end; D: the calls the trace had no
//            room for).
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

// The C library's allocator under its internal names: calling these does not come back here.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> allocations{0};
std::atomic<int64_t> releases{0};
std::atomic<int64_t> mainThreadAllocations{0};
std::atomic<int64_t> completedFrames{0};

pid_t processId = 0;
int outputFd = -1;

// The thread's id, asked of the kernel once per thread. Initial-exec: a preloaded library's
// thread-local storage sits in the static block, so reaching it never allocates.
__attribute__((tls_model("initial-exec"))) thread_local pid_t threadId = 0;
// Set while this thread walks its stack or writes the trace, so that what those calls allocate
// is counted but not examined again.
__attribute__((tls_model("initial-exec"))) thread_local bool examining = false;

pid_t currentThreadId() {
    if (threadId == 0) threadId = static_cast<pid_t>(syscall(SYS_gettid));
    return threadId;
}

// The code of the main program (with the own libraries) and of the runtime libraries, noted at
// start-up (all of them are loaded by then: the program links them).
struct AddressRange {
    uintptr_t begin;
    uintptr_t end;
};
constexpr int maximumRanges = 16;
AddressRange programCode[maximumRanges];
int programRangeCount = 0;
AddressRange runtimeCode[maximumRanges];
int runtimeRangeCount = 0;

bool isRuntime(const char* objectPath) {
    const char* name = strrchr(objectPath, '/');
    name = name ? name + 1 : objectPath;
    return strncmp(name, "libc.so", 7) == 0 || strncmp(name, "libstdc++.so", 12) == 0 ||
           strncmp(name, "libgcc_s.so", 11) == 0 || strncmp(name, "libheap_count", 13) == 0;
}

const char* ownLibraries = nullptr;

bool isOwnLibrary(const char* objectPath) {
    if (!ownLibraries) return false;
    const char* name = strrchr(objectPath, '/');
    name = name ? name + 1 : objectPath;
    for (const char* prefix = ownLibraries; *prefix;) {
        const size_t length = strcspn(prefix, ",");
        if (length > 0 && strncmp(name, prefix, length) == 0) return true;
        prefix += length;
        if (*prefix == ',') ++prefix;
    }
    return false;
}

int noteCode(dl_phdr_info* info, size_t, void* objectNumber) {
    int& number = *static_cast<int*>(objectNumber);
    // The first object is the main program.
    const bool program = number++ == 0 || isOwnLibrary(info->dlpi_name);
    if (!program && !isRuntime(info->dlpi_name)) return 0;
    AddressRange* ranges = program ? programCode : runtimeCode;
    int& count = program ? programRangeCount : runtimeRangeCount;
    for (int i = 0; i < info->dlpi_phnum && count < maximumRanges; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || !(header.p_flags & PF_X)) continue;
        const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        ranges[count++] = {begin, begin + header.p_memsz};
    }
    return 0;
}

bool within(const AddressRange* ranges, int count, void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < count; ++i) {
        if (at >= ranges[i].begin && at < ranges[i].end) return true;
    }
    return false;
}

// Whether the first caller outside the runtime libraries is the main program or an own library.
bool isOwn(void* const* returnAddresses, int depth) {
    for (int i = 0; i < depth; ++i) {
        if (within(runtimeCode, runtimeRangeCount, returnAddresses[i])) continue;
        return within(programCode, programRangeCount, returnAddresses[i]);
    }
    return false;
}

// The program's own live blocks since SIGUSR2: an open-addressed table of addresses filled and
// emptied without a lock. The program is expected to allocate next to nothing once it runs,
// so a release looks here only while the table holds something.
constexpr int ownSlots = 16384;
const void* const emptiedSlot = reinterpret_cast<const void*>(1);
std::atomic<const void*> ownBlocks[ownSlots];
std::atomic<int64_t> ownBlockBytes[ownSlots];
std::atomic<int64_t> ownLiveBytes{0};
std::atomic<int64_t> ownLiveBlocks{0};
std::atomic<bool> tellingOwn{false};

int slotOf(const void* pointer) {
    return static_cast<int>((reinterpret_cast<uintptr_t>(pointer) >> 4) * 2654435761u % ownSlots);
}

void noteOwnBlock(const void* pointer, int64_t bytes) {
    ownLiveBytes.fetch_add(bytes, std::memory_order_relaxed);
    ownLiveBlocks.fetch_add(1, std::memory_order_release);
    for (int probe = 0, slot = slotOf(pointer); probe < ownSlots;
         ++probe, slot = (slot + 1) % ownSlots) {
        const void* seen = ownBlocks[slot].load(std::memory_order_relaxed);
        if ((seen == nullptr || seen == emptiedSlot) &&
            ownBlocks[slot].compare_exchange_strong(seen, pointer, std::memory_order_acq_rel)) {
            ownBlockBytes[slot].store(bytes, std::memory_order_release);
            return;
        }
    }
    // The table is full: the block stays counted as live for good, which a check of the
    // program's own live bytes reports.
}

void forgetOwnBlock(const void* pointer) {
    if (ownLiveBlocks.load(std::memory_order_acquire) == 0) return;
    for (int probe = 0, slot = slotOf(pointer); probe < ownSlots;
         ++probe, slot = (slot + 1) % ownSlots) {
        const void* seen = ownBlocks[slot].load(std::memory_order_acquire);
        if (seen == nullptr) return;
        if (seen == pointer &&
            ownBlocks[slot].compare_exchange_strong(seen, emptiedSlot, std::memory_order_acq_rel)) {
            ownLiveBytes.fetch_sub(ownBlockBytes[slot].load(std::memory_order_acquire),
                                   std::memory_order_relaxed);
            ownLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
    }
}

// The trace of a few frames: a fixed table filled without a lock (one slot per allocation or
// release, claimed by an atomic index, so slots are in the order the calls were made), written
// out by the main thread once the frames are over. A release is claimed before the block goes
// back to the allocator, which may hand the same address out at once.
constexpr int maximumDepth = 24;
constexpr int maximumRecords = 65536;
struct TraceRecord {
    int64_t frame;
    int64_t bytes;
    const void* pointer;
    pid_t thread;
    int depth;  // of the call stack; -1 marks a release
    void* returnAddresses[maximumDepth];
};
TraceRecord records[maximumRecords];
int recordOrder[maximumRecords];
std::atomic<int> recordsClaimed{0};
std::atomic<int> recordsDone{0};
int traceFrameCount = 10;
// The first frame traced, or -1 while no trace is asked for; frames are counted from 0 as swaps
// complete, so frame n is made while completedFrames is n.
std::atomic<int64_t> traceFirstFrame{-1};

// The frame being traced, counted from the first, or -1 outside the trace.
int64_t tracedFrame() {
    const int64_t first = traceFirstFrame.load(std::memory_order_relaxed);
    if (first < 0) return -1;
    const int64_t frame = completedFrames.load(std::memory_order_relaxed);
    return frame >= first && frame < first + traceFrameCount ? frame - first : -1;
}

void traceRelease(int64_t frame, const void* pointer, int64_t bytes) {
    const int slot = recordsClaimed.fetch_add(1, std::memory_order_relaxed);
    if (slot >= maximumRecords) return;
    records[slot] = {frame, bytes, pointer, currentThreadId(), -1, {}};
    recordsDone.fetch_add(1, std::memory_order_release);
}

// Examines an allocation once SIGUSR2 has come: notes it if it is the program's own, and
// records it with its whole call stack inside the traced frames.
void examineAllocation(const void* pointer, int64_t bytes) {
    if (examining) return;
    examining = true;
    const int64_t frame = tracedFrame();
    if (frame >= 0) {
        const int slot = recordsClaimed.fetch_add(1, std::memory_order_relaxed);
        if (slot < maximumRecords) {
            TraceRecord& record = records[slot];
            record.frame = frame;
            record.bytes = bytes;
            record.pointer = pointer;
            record.thread = currentThreadId();
            record.depth = backtrace(record.returnAddresses, maximumDepth);
            if (isOwn(record.returnAddresses, record.depth)) noteOwnBlock(pointer, bytes);
            recordsDone.fetch_add(1, std::memory_order_release);
            examining = false;
            return;
        }
    }
    // The first caller outside the runtime is a few calls up: this function, the allocation
    // function, an operator new or strdup, perhaps one more runtime call.
    void* returnAddresses[8];
    const int depth = backtrace(returnAddresses, 8);
    if (isOwn(returnAddresses, depth)) noteOwnBlock(pointer, bytes);
    examining = false;
}

void countAllocation(void* pointer) {
    if (!pointer) return;
    const auto bytes = static_cast<int64_t>(malloc_usable_size(pointer));
    liveBytes.fetch_add(bytes, std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (currentThreadId() == processId) {
        mainThreadAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (tellingOwn.load(std::memory_order_relaxed)) examineAllocation(pointer, bytes);
}

void countRelease(void* pointer) {
    if (!pointer) return;
    const auto bytes = static_cast<int64_t>(malloc_usable_size(pointer));
    liveBytes.fetch_sub(bytes, std::memory_order_relaxed);
    releases.fetch_add(1, std::memory_order_relaxed);
    if (!tellingOwn.load(std::memory_order_relaxed)) return;
    forgetOwnBlock(pointer);
    const int64_t frame = tracedFrame();
    if (frame >= 0 && !examining) traceRelease(frame, pointer, bytes);
}

// Formatting that neither allocates nor locks, for the signal handler.
struct Line {
    char text[320];
    size_t length = 0;
    void add(const char* words) {
        while (*words && length < sizeof text) text[length++] = *words++;
    }
    void add(int64_t value) {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : value;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (negative && length < sizeof text) text[length++] = '-';
        while (count && length < sizeof text) text[length++] = digits[--count];
    }
};

void writeAll(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = write(outputFd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void onSampleSignal(int) {
    const int savedErrno = errno;
    const int64_t allocated = allocations.load(std::memory_order_relaxed);
    const int64_t released = releases.load(std::memory_order_relaxed);
    Line line;
    line.add("live_bytes ");
    line.add(liveBytes.load(std::memory_order_relaxed));
    line.add(" live_blocks ");
    line.add(allocated - released);
    line.add(" allocations ");
    line.add(allocated);
    line.add(" releases ");
    line.add(released);
    line.add(" main_thread_allocations ");
    line.add(mainThreadAllocations.load(std::memory_order_relaxed));
    line.add(" frames ");
    line.add(completedFrames.load(std::memory_order_relaxed));
    line.add(" own_live_bytes ");
    line.add(ownLiveBytes.load(std::memory_order_relaxed));
    line.add(" own_live_blocks ");
    line.add(ownLiveBlocks.load(std::memory_order_relaxed));
    line.add("\n");
    writeAll(line.text, line.length);
    errno = savedErrno;
}

void onTellOwnSignal(int) {
    tellingOwn.store(true, std::memory_order_relaxed);
    int64_t none = -1;
    traceFirstFrame.compare_exchange_strong(
        none, completedFrames.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The name the thread gave itself, or its id.
void threadName(pid_t thread, char* name, size_t size) {
    if (thread == processId) {
        snprintf(name, size, "main");
        return;
    }
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/comm", thread);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    ssize_t length = fd >= 0 ? read(fd, name, size - 1) : -1;
    if (fd >= 0) close(fd);
    if (length <= 0) {
        snprintf(name, size, "%d", thread);
        return;
    }
    name[length] = '\0';
    for (char* c = name; *c; ++c) {
        if (*c == '\n' || *c == ' ') *c = *c == ' ' ? '_' : '\0';
    }
}

// The records by address, each address's in the order they were made: an allocation followed
// by a release of its address was released within the trace.
void sortRecordsByAddress(int count) {
    for (int i = 0; i < count; ++i) recordOrder[i] = i;
    std::sort(recordOrder, recordOrder + count, [](int a, int b) {
        return records[a].pointer != records[b].pointer ? records[a].pointer < records[b].pointer
                                                        : a < b;
    });
}

void writeTrace() {
    examining = true;
    int count = recordsClaimed.load(std::memory_order_relaxed);
    const int dropped = count > maximumRecords ? count - maximumRecords : 0;
    if (count > maximumRecords) count = maximumRecords;
    // Another thread may still be filling the last slot it claimed.
    while (recordsDone.load(std::memory_order_acquire) < count) sched_yield();
    sortRecordsByAddress(count);
    int tracedAllocations = 0, own = 0;
    int64_t keptBytes = 0;
    char line[8192];
    for (int position = 0; position < count; ++position) {
        const TraceRecord& record = records[recordOrder[position]];
        if (record.depth < 0) continue;
        ++tracedAllocations;
        const bool kept =
            position + 1 == count || records[recordOrder[position + 1]].pointer != record.pointer;
        if (kept) keptBytes += record.bytes;
        const bool isOwnAllocation = isOwn(record.returnAddresses, record.depth);
        if (isOwnAllocation) ++own;
        char name[32];
        threadName(record.thread, name, sizeof name);
        size_t length = static_cast<size_t>(snprintf(
            line, sizeof line, "allocation %lld %s %lld %s %s",
            static_cast<long long>(record.frame), name, static_cast<long long>(record.bytes),
            kept ? "kept" : "released", isOwnAllocation ? "own" : "other"));
        for (int depth = 0; depth < record.depth && length < sizeof line - 256; ++depth) {
            void* address = record.returnAddresses[depth];
            Dl_info info{};
            const char* object = "?";
            uintptr_t base = 0;
            if (dladdr(address, &info) && info.dli_fname) {
                object = info.dli_fname;
                base = reinterpret_cast<uintptr_t>(info.dli_fbase);
            }
            // A return address is one past its call: one less names the call's own line.
            length += static_cast<size_t>(snprintf(
                line + length, sizeof line - length, " %s+0x%lx", object,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address) - 1 - base)));
        }
        line[length++] = '\n';
        writeAll(line, length);
    }
    const int length = snprintf(line, sizeof line,
                                "traced frames %d allocations %d own_allocations %d kept_bytes "
                                "%lld dropped %d\n",
                                traceFrameCount, tracedAllocations, own,
                                static_cast<long long>(keptBytes), dropped);
    writeAll(line, static_cast<size_t>(length));
    examining = false;
}

__attribute__((constructor)) void startCounting() {
    processId = getpid();
    const char* path = getenv("HEAP_COUNT_OUT");
    if (!path) return;
    outputFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (outputFd < 0) return;
    if (const char* frames = getenv("HEAP_COUNT_TRACE_FRAMES")) {
        const int wanted = atoi(frames);
        if (wanted > 0) traceFrameCount = wanted;
    }
    ownLibraries = getenv("HEAP_COUNT_OWN_LIBRARIES");
    int objectNumber = 0;
    dl_iterate_phdr(noteCode, &objectNumber);
    // The first backtrace loads the unwinder, which allocates: done now, not while examining.
    examining = true;
    void* warmUp[4];
    backtrace(warmUp, 4);
    examining = false;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onSampleSignal;
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = onTellOwnSignal;
    sigaction(SIGUSR2, &action, nullptr);
}

void* allocateAligned(size_t alignment, size_t size) {
    void* pointer = __libc_memalign(alignment, size);
    countAllocation(pointer);
    return pointer;
}

template <typename Allocate>
void* allocateOrThrow(Allocate allocate) {
    for (;;) {
        void* pointer = allocate();
        if (pointer) {
            countAllocation(pointer);
            return pointer;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* newOrThrow(size_t size) {
    return allocateOrThrow([=] { return __libc_malloc(size ? size : 1); });
}

void* newAlignedOrThrow(size_t size, std::align_val_t alignment) {
    return allocateOrThrow(
        [=] { return __libc_memalign(static_cast<size_t>(alignment), size ? size : 1); });
}

void release(void* pointer) {
    countRelease(pointer);
    __libc_free(pointer);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    void* pointer = __libc_malloc(size);
    countAllocation(pointer);
    return pointer;
}

void* calloc(size_t count, size_t size) {
    void* pointer = __libc_calloc(count, size);
    countAllocation(pointer);
    return pointer;
}

// Counted as the old block's release and the new block's allocation, even when the block stays
// where it is; the release first, since the old address is free for others once realloc returns.
void* realloc(void* old, size_t size) {
    if (!old) return malloc(size);
    countRelease(old);
    void* pointer = __libc_realloc(old, size);
    if (pointer) {
        countAllocation(pointer);
    } else if (size != 0) {
        countAllocation(old);  // failed: the old block is still there
    }
    return pointer;
}

void* reallocarray(void* old, size_t count, size_t size) {
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(old, bytes);
}

void free(void* pointer) { release(pointer); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* pointer = allocateAligned(alignment, size);
    if (!pointer) return ENOMEM;
    *out = pointer;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        errno = EINVAL;
        return nullptr;
    }
    return allocateAligned(alignment, size);
}

void* memalign(size_t alignment, size_t size) { return allocateAligned(alignment, size); }

void* valloc(size_t size) {
    void* pointer = __libc_valloc(size);
    countAllocation(pointer);
    return pointer;
}

void* pvalloc(size_t size) {
    void* pointer = __libc_pvalloc(size);
    countAllocation(pointer);
    return pointer;
}

// The frame boundary: a frame ends once its picture has been handed over.
void glfwSwapBuffers(void* window) {
    using Swap = void (*)(void*);
    static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    realSwap(window);
    const int64_t done = completedFrames.fetch_add(1, std::memory_order_relaxed) + 1;
    const int64_t first = traceFirstFrame.load(std::memory_order_relaxed);
    if (first >= 0 && done == first + traceFrameCount && outputFd >= 0) writeTrace();
}

}  // extern "C"

void* operator new(size_t size) { return newOrThrow(size); }
void* operator new[](size_t size) { return newOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return newAlignedOrThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return newAlignedOrThrow(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(static_cast<size_t>(alignment), size ? size : 1);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(static_cast<size_t>(alignment), size ? size : 1);
}
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    release(pointer);
}
