/*
 * ebbon_host_test [OUTPUTS]: a Windows host of ebbon.dll, in plain C, for
 * the 32-bit and the 64-bit DLL.
 *
 * It loads the DLL by name as a host program does, looks the function up by
 * its export names and ordinals, and checks the export table holds nothing
 * else.  Every call goes through a small assembly thunk that calls the
 * function as the platform's convention has it and records the stack
 * pointer and the callee-saved registers after it, so a callee that breaks
 * the convention, or leaves the x87 stack or the FPU/SSE control words
 * changed, is caught.
 *   32-bit: stdcall; the callee must remove its 20 bytes of arguments and
 *   keep EBX, ESI, EDI and EBP.  The thunk enters the DLL on each of the
 *   four 4-byte stack alignments, since 32-bit Windows hosts promise no more
 *   than that.
 *   64-bit: the x64 convention; four arguments in RCX, RDX, R8, R9, the
 *   fifth on the stack above 32 bytes of shadow space, RSP 16-byte aligned
 *   at the call; the callee must keep RBX, RBP, RSI, RDI, R12 to R15 and
 *   XMM6 to XMM15.
 *
 * With OUTPUTS, the file that the Linux build's ebbon_write_outputs wrote,
 * every station-day's heights and sun times must equal the Linux ones bit
 * for bit.
 */
#include "reference_outputs.h"
#include "station_days.h"

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* ---- the call thunk ---------------------------------------------------- */

#ifdef _WIN64
typedef uint64_t register_word;
#else
typedef uint32_t register_word;
#endif

/* clang-format off */
void *thunk_function;
register_word thunk_saved_esp;      /* the thunk's own stack pointer */
register_word thunk_esp_before;     /* the stack pointer just before the call */
register_word thunk_esp_after;      /* the stack pointer just after the return */
register_word thunk_eflags_after;
uint16_t thunk_fpu_cw[2], thunk_fpu_sw[2];  /* before, after */
uint32_t thunk_mxcsr[2];                    /* before, after */

/* void checked_call(void *const args[5]): calls thunk_function(args[0..4])
 * as the platform's convention has it (below). */
void checked_call(void *const args[5]);

/* A variable of the above in the thunks' assembly. */
#ifdef _WIN64
#define THUNK_VAR(name) name "(%rip)"
#else
#define THUNK_VAR(name) "_" name
#endif
/* The x87 and SSE state before the call, */
#define THUNK_STATE_BEFORE                                                      \
    "	fnstcw " THUNK_VAR("thunk_fpu_cw") "\n"                                 \
    "	fnstsw " THUNK_VAR("thunk_fpu_sw") "\n"                                 \
    "	stmxcsr " THUNK_VAR("thunk_mxcsr") "\n"
/* and after it; then a sane state again for C, whatever the callee left. */
#define THUNK_STATE_AFTER                                                       \
    "	fnstcw " THUNK_VAR("thunk_fpu_cw+2") "\n"                               \
    "	fnstsw " THUNK_VAR("thunk_fpu_sw+2") "\n"                               \
    "	stmxcsr " THUNK_VAR("thunk_mxcsr+4") "\n"                               \
    "	cld\n"                                                                  \
    "	fninit\n"                                                               \
    "	fldcw " THUNK_VAR("thunk_fpu_cw") "\n"                                  \
    "	ldmxcsr " THUNK_VAR("thunk_mxcsr") "\n"

#ifdef _WIN64

/* Values the callee must preserve, loaded into the registers for the call:
 * RBX RBP RSI RDI R12 R13 R14 R15, then XMM6 to XMM15 as two words each. */
#define PRESERVED_WORDS 28
static const char *const preserved_names[PRESERVED_WORDS] = {
    "RBX", "RBP", "RSI", "RDI", "R12", "R13", "R14", "R15",
    "XMM6 low", "XMM6 high", "XMM7 low", "XMM7 high", "XMM8 low", "XMM8 high",
    "XMM9 low", "XMM9 high", "XMM10 low", "XMM10 high", "XMM11 low", "XMM11 high",
    "XMM12 low", "XMM12 high", "XMM13 low", "XMM13 high", "XMM14 low", "XMM14 high",
    "XMM15 low", "XMM15 high"};
uint64_t thunk_patterns[PRESERVED_WORDS];  /* set by main */
uint64_t thunk_after[PRESERVED_WORDS];     /* the registers after the return */

/* XMM6 to XMM15 stored to (XMM_TO) or loaded from (XMM_FROM) ten 16-byte
 * slots from the address in register base. */
#define XMM_TO(base)                                                            \
    "	movdqu %xmm6, 0(" base ")\n	movdqu %xmm7, 16(" base ")\n"               \
    "	movdqu %xmm8, 32(" base ")\n	movdqu %xmm9, 48(" base ")\n"              \
    "	movdqu %xmm10, 64(" base ")\n	movdqu %xmm11, 80(" base ")\n"            \
    "	movdqu %xmm12, 96(" base ")\n	movdqu %xmm13, 112(" base ")\n"           \
    "	movdqu %xmm14, 128(" base ")\n	movdqu %xmm15, 144(" base ")\n"
#define XMM_FROM(base)                                                          \
    "	movdqu 0(" base "), %xmm6\n	movdqu 16(" base "), %xmm7\n"               \
    "	movdqu 32(" base "), %xmm8\n	movdqu 48(" base "), %xmm9\n"              \
    "	movdqu 64(" base "), %xmm10\n	movdqu 80(" base "), %xmm11\n"            \
    "	movdqu 96(" base "), %xmm12\n	movdqu 112(" base "), %xmm13\n"           \
    "	movdqu 128(" base "), %xmm14\n	movdqu 144(" base "), %xmm15\n"

/* The x64 convention, RSP 16-byte aligned at the call. */
__asm__(
    "	.text\n"
    "	.globl checked_call\n"
    "checked_call:\n"
    "	pushq %rbp\n"
    "	pushq %rbx\n"
    "	pushq %rsi\n"
    "	pushq %rdi\n"
    "	pushq %r12\n"
    "	pushq %r13\n"
    "	pushq %r14\n"
    "	pushq %r15\n"
    "	subq $168, %rsp\n"              /* the caller's XMM6 to XMM15 */
    XMM_TO("%rsp")
    "	movq %rsp, thunk_saved_esp(%rip)\n"
    "	movq %rcx, %rax\n"              /* args */
    "	andq $-16, %rsp\n"
    "	subq $48, %rsp\n"               /* shadow space, argument 5, padding */
    "	movq 32(%rax), %r10\n"
    "	movq %r10, 32(%rsp)\n"
    "	movq (%rax), %rcx\n"
    "	movq 8(%rax), %rdx\n"
    "	movq 16(%rax), %r8\n"
    "	movq 24(%rax), %r9\n"
    THUNK_STATE_BEFORE
    "	movq %rsp, thunk_esp_before(%rip)\n"
    "	leaq thunk_patterns(%rip), %rax\n"
    "	movq 0(%rax), %rbx\n"
    "	movq 8(%rax), %rbp\n"
    "	movq 16(%rax), %rsi\n"
    "	movq 24(%rax), %rdi\n"
    "	movq 32(%rax), %r12\n"
    "	movq 40(%rax), %r13\n"
    "	movq 48(%rax), %r14\n"
    "	movq 56(%rax), %r15\n"
    "	addq $64, %rax\n"
    XMM_FROM("%rax")
    "	call *thunk_function(%rip)\n"
    "	movq %rsp, thunk_esp_after(%rip)\n"
    "	pushfq\n"
    "	popq thunk_eflags_after(%rip)\n"
    "	leaq thunk_after(%rip), %rax\n"
    "	movq %rbx, 0(%rax)\n"
    "	movq %rbp, 8(%rax)\n"
    "	movq %rsi, 16(%rax)\n"
    "	movq %rdi, 24(%rax)\n"
    "	movq %r12, 32(%rax)\n"
    "	movq %r13, 40(%rax)\n"
    "	movq %r14, 48(%rax)\n"
    "	movq %r15, 56(%rax)\n"
    "	addq $64, %rax\n"
    XMM_TO("%rax")
    THUNK_STATE_AFTER
    "	movq thunk_saved_esp(%rip), %rsp\n"
    XMM_FROM("%rsp")
    "	addq $168, %rsp\n"
    "	popq %r15\n"
    "	popq %r14\n"
    "	popq %r13\n"
    "	popq %r12\n"
    "	popq %rdi\n"
    "	popq %rsi\n"
    "	popq %rbx\n"
    "	popq %rbp\n"
    "	ret\n");

#else /* 32-bit */

/* Values the callee must preserve, loaded into the registers for the call. */
#define PATTERN_EBX 0xeb0b1e55u
#define PATTERN_ESI 0x5e51c0deu
#define PATTERN_EDI 0xd1d1f00du
#define PATTERN_EBP 0xbe7ebeefu

uint32_t thunk_misalign;            /* ESP before the call, below 16-byte */
uint32_t thunk_regs_after[4];       /* EBX ESI EDI EBP after the return */

/* stdcall, with ESP just before the call instruction thunk_misalign bytes
 * below a 16-byte boundary. */
__asm__(
    "	.text\n"
    "	.globl _checked_call\n"
    "_checked_call:\n"
    "	pushl %ebp\n"
    "	pushl %ebx\n"
    "	pushl %esi\n"
    "	pushl %edi\n"
    "	movl 20(%esp), %ecx\n"          /* args */
    "	movl %esp, _thunk_saved_esp\n"  /* restored after the call */
    "	andl $-16, %esp\n"
    "	subl _thunk_misalign, %esp\n"
    "	subl $12, %esp\n"               /* 12 + 20 bytes of arguments keep */
    "	pushl 16(%ecx)\n"               /* the chosen alignment */
    "	pushl 12(%ecx)\n"
    "	pushl 8(%ecx)\n"
    "	pushl 4(%ecx)\n"
    "	pushl (%ecx)\n"
    THUNK_STATE_BEFORE
    "	movl %esp, _thunk_esp_before\n"
    "	movl $0xeb0b1e55, %ebx\n"
    "	movl $0x5e51c0de, %esi\n"
    "	movl $0xd1d1f00d, %edi\n"
    "	movl $0xbe7ebeef, %ebp\n"
    "	call *_thunk_function\n"
    "	movl %esp, _thunk_esp_after\n"
    "	movl %ebx, _thunk_regs_after\n"
    "	movl %esi, _thunk_regs_after+4\n"
    "	movl %edi, _thunk_regs_after+8\n"
    "	movl %ebp, _thunk_regs_after+12\n"
    "	pushfl\n"
    "	popl _thunk_eflags_after\n"
    THUNK_STATE_AFTER
    "	movl _thunk_saved_esp, %esp\n"
    "	popl %edi\n"
    "	popl %esi\n"
    "	popl %ebx\n"
    "	popl %ebp\n"
    "	ret\n");

#endif
/* clang-format on */

/* ---- checks ------------------------------------------------------------ */

static int failures;

static void fail(const char *what, const char *detail)
{
    printf("FAIL %s: %s\n", what, detail);
    failures++;
}

static void check_u32(const char *what, uint32_t got, uint32_t want)
{
    if (got != want) {
        char detail[96];
        snprintf(detail, sizeof detail, "got 0x%08lx want 0x%08lx", (unsigned long)got, (unsigned long)want);
        fail(what, detail);
    }
}

static void check_u64(const char *what, uint64_t got, uint64_t want)
{
    if (got != want) {
        char detail[96];
        snprintf(detail, sizeof detail, "got 0x%08lx%08lx want 0x%08lx%08lx", (unsigned long)(got >> 32),
                 (unsigned long)(got & 0xffffffffu), (unsigned long)(want >> 32), (unsigned long)(want & 0xffffffffu));
        fail(what, detail);
    }
}

static void check_ptr(const char *what, const void *got, const void *want)
{
    if (got != want) {
        char detail[96];
        snprintf(detail, sizeof detail, "got %p want %p", got, want);
        fail(what, detail);
    }
}

/* The export directory must hold exactly the DLL's names, all the same
 * function: 32-bit "ebbon" at ordinal 1 and "_ebbon@20" at ordinal 2,
 * 64-bit "ebbon" at ordinal 1.  The name table is sorted, so "_ebbon@20"
 * comes before "ebbon"; want_index is each name's ordinal minus the base. */
#ifdef _WIN64
#define EXPORT_COUNT 1
static const char *const want_names[EXPORT_COUNT] = {"ebbon"};
static const WORD want_index[EXPORT_COUNT] = {0};
#else
#define EXPORT_COUNT 2
static const char *const want_names[EXPORT_COUNT] = {"_ebbon@20", "ebbon"};
static const WORD want_index[EXPORT_COUNT] = {1, 0};
#endif

static void check_export_table(HMODULE module, FARPROC function)
{
    const unsigned char *base = (const unsigned char *)module;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY *dir = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY *exp = (const IMAGE_EXPORT_DIRECTORY *)(base + dir->VirtualAddress);
    const DWORD *functions = (const DWORD *)(base + exp->AddressOfFunctions);
    const DWORD *names = (const DWORD *)(base + exp->AddressOfNames);
    const WORD *name_ordinals = (const WORD *)(base + exp->AddressOfNameOrdinals);
    DWORD i;

    check_u32("export ordinal base", exp->Base, 1);
    check_u32("export function count", exp->NumberOfFunctions, EXPORT_COUNT);
    check_u32("export name count", exp->NumberOfNames, EXPORT_COUNT);
    if (exp->NumberOfFunctions != EXPORT_COUNT || exp->NumberOfNames != EXPORT_COUNT) return;
    for (i = 0; i < EXPORT_COUNT; i++) {
        const char *name = (const char *)(base + names[i]);
        if (strcmp(name, want_names[i]) != 0) {
            char detail[96];
            snprintf(detail, sizeof detail, "name %lu is \"%.40s\", want \"%s\"", (unsigned long)i, name,
                     want_names[i]);
            fail("export names", detail);
        }
        check_u32("export name's ordinal index", name_ordinals[i], want_index[i]);
        check_ptr("export address", base + functions[i], (const void *)function);
    }
}

/* One call through the thunk; heights carries a guard word past its end
 * and the station block one past its own. */
struct call_blocks {
    ebbon_date date;
    struct {
        ebbon_station station;
        uint32_t guard;
    } s;
    float amplitudes[EBBON_CONSTITUENTS];
    float phase_lags[EBBON_CONSTITUENTS];
    float heights[EBBON_MINUTES + 1];
};

#define GUARD 0x7fc0dead /* a NaN pattern no height can be */

static void call_case(void *function, int i, uint32_t misalign, struct call_blocks *b)
{
    struct call_blocks before;
    void *args[5];
    int m, k;
    char what[128];

    memset(b, 0, sizeof *b);
    station_day_inputs(i, &b->date, &b->s.station, b->amplitudes, b->phase_lags);
    b->s.guard = GUARD;
    for (m = 0; m <= EBBON_MINUTES; m++) b->heights[m] = bits_float(GUARD);
    before = *b;

    args[0] = &b->date;
    args[1] = &b->s.station;
    args[2] = b->amplitudes;
    args[3] = b->phase_lags;
    args[4] = b->heights;
    thunk_function = function;
#ifndef _WIN64
    thunk_misalign = misalign;
#endif
    checked_call(args);

#define CHECK(name, got, want)                                                                                 \
    do {                                                                                                       \
        snprintf(what, sizeof what, "%s, stack -%lu: %s", station_day_name(i), (unsigned long)misalign, name); \
        check_u32(what, got, want);                                                                            \
    } while (0)
#ifdef _WIN64
    CHECK("RSP after return unchanged (the caller owns the arguments)", thunk_esp_after == thunk_esp_before, 1);
    for (k = 0; k < PRESERVED_WORDS; k++) {
        snprintf(what, sizeof what, "%s, %s preserved", station_day_name(i), preserved_names[k]);
        check_u64(what, thunk_after[k], thunk_patterns[k]);
    }
#else
    CHECK("ESP after return (callee pops 20 bytes)", thunk_esp_after, thunk_esp_before + 20);
    CHECK("EBX preserved", thunk_regs_after[0], PATTERN_EBX);
    CHECK("ESI preserved", thunk_regs_after[1], PATTERN_ESI);
    CHECK("EDI preserved", thunk_regs_after[2], PATTERN_EDI);
    CHECK("EBP preserved", thunk_regs_after[3], PATTERN_EBP);
#endif
    CHECK("direction flag clear", thunk_eflags_after & 0x400u, 0);
    CHECK("x87 control word", thunk_fpu_cw[1], thunk_fpu_cw[0]);
    CHECK("x87 stack top", (thunk_fpu_sw[1] >> 11) & 7u, (thunk_fpu_sw[0] >> 11) & 7u);
    /* MXCSR's control bits; its low six bits are the sticky exception
     * flags, which any inexact result sets. */
    CHECK("MXCSR control bits", thunk_mxcsr[1] & ~0x3fu, thunk_mxcsr[0] & ~0x3fu);
    CHECK("guard past heights[1439]", float_bits(b->heights[EBBON_MINUTES]), GUARD);
    CHECK("guard past the station block", b->s.guard, GUARD);
    CHECK("date block unchanged", memcmp(&b->date, &before.date, sizeof b->date) == 0, 1);
    CHECK("station fields 0 to 4 unchanged",
          memcmp(&b->s.station, &before.s.station, offsetof(ebbon_station, sunrise)) == 0, 1);
    CHECK("sunrise written", float_bits(b->s.station.sunrise) != float_bits(12345.0f), 1);
    CHECK("sunset written", float_bits(b->s.station.sunset) != float_bits(-6789.0f), 1);
    CHECK("amplitudes unchanged", memcmp(b->amplitudes, before.amplitudes, sizeof b->amplitudes) == 0, 1);
    CHECK("phase lags unchanged", memcmp(b->phase_lags, before.phase_lags, sizeof b->phase_lags) == 0, 1);
    for (m = 0; m < EBBON_MINUTES; m++)
        if (float_bits(b->heights[m]) == GUARD) break;
    CHECK("all 1440 heights written (first unwritten)", (uint32_t)m, EBBON_MINUTES);
#undef CHECK
}

/* ---- main -------------------------------------------------------------- */

/* The repeats of every call, which must give every bit of the first: the
 * other stack alignments (32-bit), through the other name or ordinal. */
#ifdef _WIN64
#define REPEATS 1
static const uint32_t repeat_misalign[REPEATS] = {0};
#else
#define REPEATS 3
static const uint32_t repeat_misalign[REPEATS] = {4, 8, 12};
#endif

int main(int argc, char **argv)
{
    static struct call_blocks first, again;
    static struct reference_case linux_outputs;
    struct output_differences differences = {0, 0, 0};
    HMODULE module;
    FARPROC by_name, by_decorated, by_ordinal1, by_ordinal2, by_ordinal3;
    FILE *in = NULL;
    int i, k;

    setvbuf(stdout, NULL, _IONBF, 0); /* every line out, even if a call crashes */
    if (argc > 2) {
        fprintf(stderr, "usage: %s [OUTPUTS]\n", argv[0]);
        return 2;
    }
#ifdef _WIN64
    for (k = 0; k < PRESERVED_WORDS; k++) thunk_patterns[k] = 0x9e3779b97f4a7c15u * (uint64_t)(k + 1);
#endif
    module = LoadLibraryA("ebbon.dll");
    if (!module) {
        printf("FAIL LoadLibrary(\"ebbon.dll\"): error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    by_name = GetProcAddress(module, "ebbon");
    by_decorated = GetProcAddress(module, "_ebbon@20");
    by_ordinal1 = GetProcAddress(module, MAKEINTRESOURCEA(1));
    by_ordinal2 = GetProcAddress(module, MAKEINTRESOURCEA(2));
    by_ordinal3 = GetProcAddress(module, MAKEINTRESOURCEA(3));
    printf("ebbon.dll at %p: \"ebbon\" %p, \"_ebbon@20\" %p, #1 %p, #2 %p, #3 %p\n", (void *)module, (void *)by_name,
           (void *)by_decorated, (void *)by_ordinal1, (void *)by_ordinal2, (void *)by_ordinal3);
    if (!by_name) {
        fail("GetProcAddress(\"ebbon\")", "not found");
        return 1;
    }
    check_ptr("ordinal 1 is \"ebbon\"", (void *)by_ordinal1, (void *)by_name);
#ifdef _WIN64
    check_ptr("\"_ebbon@20\" absent", (void *)by_decorated, NULL);
    check_ptr("ordinal 2 absent", (void *)by_ordinal2, NULL);
#else
    check_ptr("\"_ebbon@20\" is \"ebbon\"", (void *)by_decorated, (void *)by_name);
    check_ptr("ordinal 2 is \"ebbon\"", (void *)by_ordinal2, (void *)by_name);
#endif
    check_ptr("ordinal 3 absent", (void *)by_ordinal3, NULL);
    check_export_table(module, by_name);

    if (argc == 2 && !(in = open_reference_outputs(argv[1]))) return 1;
    for (i = 0; i < STATION_DAY_COUNT; i++) {
        call_case((void *)by_name, i, 0, &first);
        for (k = 0; k < REPEATS; k++) {
            call_case(k == 1 ? (void *)by_decorated : (void *)by_name, i, repeat_misalign[k], &again);
            if (memcmp(&again, &first, sizeof first) != 0) {
                char detail[64];
                snprintf(detail, sizeof detail, "stack -%lu gives other outputs", (unsigned long)repeat_misalign[k]);
                fail(station_day_name(i), detail);
            }
        }
        if (in) {
            if (!read_reference_case(in, i, &linux_outputs)) return 1;
            compare_with_reference(i, first.heights, &first.s.station, &linux_outputs, &differences);
        }
    }
    /* Then a plain call through the pointer type a C host declares
     * (only once the thunk found the calls sound: a callee that broke the
     * calling convention could derail the C code after a plain call). */
    if (failures == 0) {
        void(EBBON_CALL * typed)(const ebbon_date *, ebbon_station *, const float *, const float *,
                                 float *) = (void(EBBON_CALL *)(const ebbon_date *, ebbon_station *, const float *,
                                                                const float *, float *))(void (*)(void))by_name;
        static struct call_blocks b;
        station_day_inputs(0, &b.date, &b.s.station, b.amplitudes, b.phase_lags);
        typed(&b.date, &b.s.station, b.amplitudes, b.phase_lags, b.heights);
        call_case((void *)by_name, 0, 0, &first);
        check_u32("typed call equals thunk call",
                  memcmp(b.heights, first.heights, sizeof first.heights - sizeof(float)) == 0 &&
                      memcmp(&b.s.station, &first.s.station, sizeof b.s.station) == 0,
                  1);
    }
    if (in) {
        fclose(in);
        if (report_differences("Linux", &differences))
            fail("outputs equal the Linux build's bit for bit", "they differ");
    }
    FreeLibrary(module);
    printf(failures ? "%d checks failed\n" : "all checks passed\n", failures);
    return failures ? 1 : 0;
}
