/*
 * ebbon_host_test [OUTPUTS]: a Windows host of ebbon.dll, in plain C.
 *
 * It loads the DLL by name as a host program does, looks the function up by
 * both export names and by ordinals 1 and 2, and checks the export table
 * holds nothing else.  Every call goes through a small assembly thunk that
 * pushes the five pointers, calls the function as stdcall and records the
 * stack pointer and the callee-saved registers after it, so a callee that
 * does not remove its 20 bytes of arguments, or clobbers EBX, ESI, EDI or
 * EBP, or leaves the x87 stack or the FPU/SSE control words changed, is
 * caught.  The thunk also enters the DLL on each of the four 4-byte stack
 * alignments, since 32-bit Windows hosts promise no more than that.
 *
 * With OUTPUTS, the file that the Linux build's ebbon_write_outputs wrote,
 * every station-day's heights and sun times must equal the Linux ones bit
 * for bit.
 */
#include "station_days.h"

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* ---- the call thunk ---------------------------------------------------- */

/* Values the callee must preserve, loaded into the registers for the call. */
#define PATTERN_EBX 0xeb0b1e55u
#define PATTERN_ESI 0x5e51c0deu
#define PATTERN_EDI 0xd1d1f00du
#define PATTERN_EBP 0xbe7ebeefu

void *thunk_function;
uint32_t thunk_saved_esp;           /* the thunk's own ESP */
uint32_t thunk_misalign;            /* ESP before the call, below 16-byte */
uint32_t thunk_esp_before;          /* ESP just before the call */
uint32_t thunk_esp_after;           /* ESP just after the return */
uint32_t thunk_regs_after[4];       /* EBX ESI EDI EBP after the return */
uint32_t thunk_eflags_after;
uint16_t thunk_fpu_cw[2], thunk_fpu_sw[2];  /* before, after */
uint32_t thunk_mxcsr[2];                    /* before, after */

/* void checked_call(void *const args[5]): calls thunk_function(args[0..4])
 * as stdcall, with ESP just before the call instruction thunk_misalign
 * bytes below a 16-byte boundary. */
void checked_call(void *const args[5]);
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
    "	fnstcw _thunk_fpu_cw\n"
    "	fnstsw _thunk_fpu_sw\n"
    "	stmxcsr _thunk_mxcsr\n"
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
    "	fnstcw _thunk_fpu_cw+2\n"
    "	fnstsw _thunk_fpu_sw+2\n"
    "	stmxcsr _thunk_mxcsr+4\n"
    "	cld\n"                          /* and a sane state again for C, */
    "	fninit\n"                       /* whatever the callee left */
    "	fldcw _thunk_fpu_cw\n"
    "	ldmxcsr _thunk_mxcsr\n"
    "	movl _thunk_saved_esp, %esp\n"
    "	popl %edi\n"
    "	popl %esi\n"
    "	popl %ebx\n"
    "	popl %ebp\n"
    "	ret\n");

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
        snprintf(detail, sizeof detail, "got 0x%08lx want 0x%08lx", (unsigned long)got,
                 (unsigned long)want);
        fail(what, detail);
    }
}

static uint32_t float_bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}

static float bits_float(uint32_t u)
{
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}

/* Distance in units in the last place between two finite floats (below
 * 2^32, so it fits an unsigned long). */
static unsigned long ulp_distance(uint32_t a, uint32_t b)
{
    long long ia = (a & 0x80000000u) ? -(long long)(a & 0x7fffffffu) : (long long)a;
    long long ib = (b & 0x80000000u) ? -(long long)(b & 0x7fffffffu) : (long long)b;
    return (unsigned long)(ia > ib ? ia - ib : ib - ia);
}

/* The export directory must hold exactly "ebbon" at ordinal 1 and
 * "_ebbon@20" at ordinal 2, both the same function. */
static void check_export_table(HMODULE module, FARPROC function)
{
    const unsigned char *base = (const unsigned char *)module;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)base;
    const IMAGE_NT_HEADERS32 *nt = (const IMAGE_NT_HEADERS32 *)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY *dir =
        &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY *exp =
        (const IMAGE_EXPORT_DIRECTORY *)(base + dir->VirtualAddress);
    const DWORD *functions = (const DWORD *)(base + exp->AddressOfFunctions);
    const DWORD *names = (const DWORD *)(base + exp->AddressOfNames);
    const WORD *name_ordinals = (const WORD *)(base + exp->AddressOfNameOrdinals);
    /* The name table is sorted, so "_ebbon@20" comes before "ebbon". */
    static const char *const want_names[2] = {"_ebbon@20", "ebbon"};
    static const WORD want_index[2] = {1, 0};
    DWORD i;

    check_u32("export ordinal base", exp->Base, 1);
    check_u32("export function count", exp->NumberOfFunctions, 2);
    check_u32("export name count", exp->NumberOfNames, 2);
    if (exp->NumberOfFunctions != 2 || exp->NumberOfNames != 2)
        return;
    for (i = 0; i < 2; i++) {
        const char *name = (const char *)(base + names[i]);
        if (strcmp(name, want_names[i]) != 0) {
            char detail[96];
            snprintf(detail, sizeof detail, "name %lu is \"%.40s\", want \"%s\"",
                     (unsigned long)i, name, want_names[i]);
            fail("export names", detail);
        }
        check_u32("export name's ordinal index", name_ordinals[i], want_index[i]);
        check_u32("export address", (uint32_t)(uintptr_t)(base + functions[i]),
                  (uint32_t)(uintptr_t)function);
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
    int m;
    char what[128];

    memset(b, 0, sizeof *b);
    station_day_inputs(i, &b->date, &b->s.station, b->amplitudes, b->phase_lags);
    b->s.guard = GUARD;
    for (m = 0; m <= EBBON_MINUTES; m++)
        b->heights[m] = bits_float(GUARD);
    before = *b;

    args[0] = &b->date;
    args[1] = &b->s.station;
    args[2] = b->amplitudes;
    args[3] = b->phase_lags;
    args[4] = b->heights;
    thunk_function = function;
    thunk_misalign = misalign;
    checked_call(args);

#define CHECK(name, got, want)                                                      \
    do {                                                                            \
        snprintf(what, sizeof what, "%s, stack -%lu: %s", station_day_name(i),     \
                 (unsigned long)misalign, name);                                    \
        check_u32(what, got, want);                                                 \
    } while (0)
    CHECK("ESP after return (callee pops 20 bytes)", thunk_esp_after,
          thunk_esp_before + 20);
    CHECK("EBX preserved", thunk_regs_after[0], PATTERN_EBX);
    CHECK("ESI preserved", thunk_regs_after[1], PATTERN_ESI);
    CHECK("EDI preserved", thunk_regs_after[2], PATTERN_EDI);
    CHECK("EBP preserved", thunk_regs_after[3], PATTERN_EBP);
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
    CHECK("amplitudes unchanged",
          memcmp(b->amplitudes, before.amplitudes, sizeof b->amplitudes) == 0, 1);
    CHECK("phase lags unchanged",
          memcmp(b->phase_lags, before.phase_lags, sizeof b->phase_lags) == 0, 1);
    for (m = 0; m < EBBON_MINUTES; m++)
        if (float_bits(b->heights[m]) == GUARD)
            break;
    CHECK("all 1440 heights written (first unwritten)", (uint32_t)m, EBBON_MINUTES);
#undef CHECK
}

/* ---- comparison with the Linux build ----------------------------------- */

struct linux_case {
    uint32_t sun[2];
    uint32_t heights[EBBON_MINUTES];
};

static int read_linux_case(FILE *in, int i, struct linux_case *c)
{
    int index, m;
    char name[128];
    unsigned long sunrise, sunset, h;

    if (fscanf(in, " case %d %127s sun %lx %lx heights", &index, name, &sunrise, &sunset) != 4
        || index != i || strcmp(name, station_day_name(i)) != 0) {
        printf("FAIL outputs file: case %d (%s) missing or out of order\n", i,
               station_day_name(i));
        return 0;
    }
    c->sun[0] = (uint32_t)sunrise;
    c->sun[1] = (uint32_t)sunset;
    for (m = 0; m < EBBON_MINUTES; m++) {
        if (fscanf(in, "%lx", &h) != 1) {
            printf("FAIL outputs file: case %d truncated at height %d\n", i, m);
            return 0;
        }
        c->heights[m] = (uint32_t)h;
    }
    return 1;
}

/* Differences from Linux, counted over all station-days. */
static long height_differences, sun_differences;
static unsigned long worst_height_ulp;

static void compare_with_linux(int i, const struct call_blocks *b, const struct linux_case *c)
{
    static const char *const sun_names[2] = {"sunrise", "sunset"};
    const float got_sun[2] = {b->s.station.sunrise, b->s.station.sunset};
    int m, k, shown = 0;

    for (k = 0; k < 2; k++) {
        uint32_t got = float_bits(got_sun[k]);
        if (got != c->sun[k]) {
            printf("DIFF %s %s: got %.9g (0x%08lx) want %.9g (0x%08lx)\n",
                   station_day_name(i), sun_names[k], got_sun[k], (unsigned long)got,
                   bits_float(c->sun[k]), (unsigned long)c->sun[k]);
            sun_differences++;
        }
    }
    for (m = 0; m < EBBON_MINUTES; m++) {
        uint32_t got = float_bits(b->heights[m]);
        unsigned long ulps;
        if (got == c->heights[m])
            continue;
        ulps = ulp_distance(got, c->heights[m]);
        if (ulps > worst_height_ulp)
            worst_height_ulp = ulps;
        if (shown++ < 3)
            printf("DIFF %s heights[%d]: got %.9g (0x%08lx) want %.9g (0x%08lx), %lu ulp\n",
                   station_day_name(i), m, b->heights[m], (unsigned long)got,
                   bits_float(c->heights[m]), (unsigned long)c->heights[m], ulps);
        height_differences++;
    }
    if (shown > 3)
        printf("DIFF %s: %d of 1440 heights differ\n", station_day_name(i), shown);
}

/* ---- main -------------------------------------------------------------- */

int main(int argc, char **argv)
{
    static struct call_blocks first, again;
    static struct linux_case linux_outputs;
    HMODULE module;
    FARPROC by_name, by_decorated, by_ordinal1, by_ordinal2, by_ordinal3;
    FILE *in = NULL;
    int i, n;
    uint32_t misalign;

    setvbuf(stdout, NULL, _IONBF, 0); /* every line out, even if a call crashes */
    if (argc > 2) {
        fprintf(stderr, "usage: %s [OUTPUTS]\n", argv[0]);
        return 2;
    }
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
    printf("ebbon.dll at %p: \"ebbon\" %p, \"_ebbon@20\" %p, #1 %p, #2 %p, #3 %p\n",
           (void *)module, (void *)by_name, (void *)by_decorated, (void *)by_ordinal1,
           (void *)by_ordinal2, (void *)by_ordinal3);
    if (!by_name) {
        fail("GetProcAddress(\"ebbon\")", "not found");
        return 1;
    }
    check_u32("\"_ebbon@20\" is \"ebbon\"", (uint32_t)(uintptr_t)by_decorated,
              (uint32_t)(uintptr_t)by_name);
    check_u32("ordinal 1 is \"ebbon\"", (uint32_t)(uintptr_t)by_ordinal1,
              (uint32_t)(uintptr_t)by_name);
    check_u32("ordinal 2 is \"ebbon\"", (uint32_t)(uintptr_t)by_ordinal2,
              (uint32_t)(uintptr_t)by_name);
    check_u32("ordinal 3 absent", (uint32_t)(uintptr_t)by_ordinal3, 0);
    check_export_table(module, by_name);

    if (argc == 2) {
        in = fopen(argv[1], "r");
        if (!in || fscanf(in, "ebbon-outputs %d", &n) != 1 || n != STATION_DAY_COUNT) {
            printf("FAIL %s: not an outputs file of %d station-days\n", argv[1],
                   STATION_DAY_COUNT);
            return 1;
        }
    }
    for (i = 0; i < STATION_DAY_COUNT; i++) {
        call_case((void *)by_name, i, 0, &first);
        /* The same call on the other stack alignments, and through the other
         * name, repeats every bit. */
        for (misalign = 4; misalign < 16; misalign += 4) {
            call_case(misalign == 8 ? (void *)by_decorated : (void *)by_name, i, misalign,
                      &again);
            if (memcmp(&again, &first, sizeof first) != 0) {
                char detail[64];
                snprintf(detail, sizeof detail, "stack -%lu gives other outputs",
                         (unsigned long)misalign);
                fail(station_day_name(i), detail);
            }
        }
        if (in) {
            if (!read_linux_case(in, i, &linux_outputs))
                return 1;
            compare_with_linux(i, &first, &linux_outputs);
        }
    }
    /* Then a plain call through the stdcall pointer type a C host declares
     * (only once the thunk found the calls sound: a callee that broke the
     * calling convention could derail the C code after a plain call). */
    if (failures == 0) {
        void(EBBON_CALL * typed)(const ebbon_date *, ebbon_station *, const float *,
                                 const float *, float *) =
            (void(EBBON_CALL *)(const ebbon_date *, ebbon_station *, const float *,
                                const float *, float *))(void (*)(void))by_name;
        static struct call_blocks b;
        station_day_inputs(0, &b.date, &b.s.station, b.amplitudes, b.phase_lags);
        typed(&b.date, &b.s.station, b.amplitudes, b.phase_lags, b.heights);
        call_case((void *)by_name, 0, 0, &first);
        check_u32("typed call equals thunk call",
                  memcmp(b.heights, first.heights, sizeof first.heights - sizeof(float)) == 0
                      && memcmp(&b.s.station, &first.s.station, sizeof b.s.station) == 0,
                  1);
    }
    if (in) {
        fclose(in);
        printf("against Linux, %d station-days: %ld of %ld heights differ (worst %lu ulp), "
               "%ld of %ld sun times differ\n",
               STATION_DAY_COUNT, height_differences, (long)STATION_DAY_COUNT * EBBON_MINUTES,
               worst_height_ulp, sun_differences, (long)STATION_DAY_COUNT * 2);
        if (height_differences || sun_differences)
            fail("outputs equal the Linux build's bit for bit", "they differ");
    }
    FreeLibrary(module);
    printf(failures ? "%d checks failed\n" : "all checks passed\n", failures);
    return failures ? 1 : 0;
}
