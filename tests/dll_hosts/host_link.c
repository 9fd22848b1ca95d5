/*
 * ebbon_host_link: a host that links ebbon.dll through an import library
 * (libebbon.dll.a or ebbon.lib) instead of loading it.  Compiled against
 * ebbon.h, the call asks for the symbol the platform's convention gives it:
 * the stdcall _ebbon@20 on 32-bit Windows, the plain ebbon on 64-bit.  The
 * import library must bind it to the DLL's export "ebbon", so the program
 * starts at all, and the import address table must hold the very function
 * that GetProcAddress finds.
 */
#include "station_days.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

/* The import address table slot the import library gives the call. */
#ifdef _WIN64
#define IMPORT_SYMBOL "ebbon"
extern void *ebbon_import_slot __asm__("__imp_ebbon");
#else
#define IMPORT_SYMBOL "_ebbon@20"
extern void *ebbon_import_slot __asm__("__imp__ebbon@20");
#endif

int main(void)
{
    static float amplitudes[EBBON_CONSTITUENTS], phase_lags[EBBON_CONSTITUENTS];
    static float heights[EBBON_MINUTES + 1];
    ebbon_date date;
    ebbon_station station;
    HMODULE module = GetModuleHandleA("ebbon.dll");
    FARPROC by_name = module ? GetProcAddress(module, "ebbon") : NULL;
    const float guard = -3.0e38f;
    int failures = 0;

    printf("import slot %p, GetProcAddress(\"ebbon\") %p\n", ebbon_import_slot, (void *)by_name);
    if (!by_name || ebbon_import_slot != (void *)by_name) {
        printf("FAIL the import library does not bind " IMPORT_SYMBOL " to the export \"ebbon\"\n");
        failures++;
    }

    station_day_inputs(0, &date, &station, amplitudes, phase_lags);
    heights[EBBON_MINUTES] = guard;
    ebbon(&date, &station, amplitudes, phase_lags, heights);
    if (memcmp(&heights[EBBON_MINUTES], &guard, sizeof guard) != 0) {
        printf("FAIL guard past heights[1439] overwritten: got %.9g want %.9g\n", heights[EBBON_MINUTES], guard);
        failures++;
    }
    if (station.sunrise == 12345.0f || station.sunset == -6789.0f) {
        printf("FAIL sun times not written: sunrise %.9g sunset %.9g\n", station.sunrise, station.sunset);
        failures++;
    }
    printf(failures ? "%d checks failed\n" : "all checks passed\n", failures);
    return failures ? 1 : 0;
}
