/*
 * Checks one build's predictions against a stored text file of float bit patterns. The file is
 * read strictly forward: the header is consumed on opening, then cases must be read in ascending
 * order from 0. Each case read is compared with freshly computed values, and the differences add
 * up in a struct that the caller keeps and finally has reported.
 */
#include "reference_outputs.h"

#include "station_days.h"

#include <string.h>

uint32_t float_bits(float f)
{
    uint32_t u;
    /* Copying the bytes keeps the exact bit pattern, where a cast would convert the value and a
       pointer cast would break the aliasing rules. */
    memcpy(&u, &f, sizeof u);
    return u;
}

float bits_float(uint32_t u)
{
    float f;
    memcpy(&f, &u, sizeof f);
    return f;
}

/* Distance in units in the last place between two finite floats (below
 * 2^32, so it fits an unsigned long). */
static unsigned long ulp_distance(uint32_t a, uint32_t b)
{
    /* Floats are sign and magnitude, so negative patterns are mapped to negative integers to make
       neighbours differ by 1. For example 0x80000001 becomes -1 and 0x00000001 becomes 1, a
       distance of 2; both zeros become 0. */
    long long ia = (a & 0x80000000u) ? -(long long)(a & 0x7fffffffu) : (long long)a;
    long long ib = (b & 0x80000000u) ? -(long long)(b & 0x7fffffffu) : (long long)b;
    return (unsigned long)(ia > ib ? ia - ib : ib - ia);
}

FILE *open_reference_outputs(const char *path)
{
    FILE *in = fopen(path, "r");
    int n;

    if (!in || fscanf(in, "ebbon-outputs %d", &n) != 1 || n != STATION_DAY_COUNT) {
        printf("FAIL %s: not an outputs file of %d station-days\n", path, STATION_DAY_COUNT);
        if (in) fclose(in);
        return NULL;
    }
    return in;
}

int read_reference_case(FILE *in, int i, struct reference_case *c)
{
    int index, m;
    char name[128];
    unsigned long sunrise, sunset, h;

    /* The width 127 leaves room for the terminator in name. */
    if (fscanf(in, " case %d %127s sun %lx %lx heights", &index, name, &sunrise, &sunset) != 4 || index != i ||
        strcmp(name, station_day_name(i)) != 0) {
        printf("FAIL outputs file: case %d (%s) missing or out of order\n", i, station_day_name(i));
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

/* Only adds to d, so the caller must zero it before the first case. */
void compare_with_reference(int i, const float heights[EBBON_MINUTES], const ebbon_station *station,
                            const struct reference_case *c, struct output_differences *d)
{
    static const char *const sun_names[2] = {"sunrise", "sunset"};
    const float got_sun[2] = {station->sunrise, station->sunset};
    int m, k, shown = 0;

    for (k = 0; k < 2; k++) {
        uint32_t got = float_bits(got_sun[k]);
        if (got != c->sun[k]) {
            printf("DIFF %s %s: got %.9g (0x%08lx) want %.9g (0x%08lx)\n", station_day_name(i), sun_names[k],
                   got_sun[k], (unsigned long)got, bits_float(c->sun[k]), (unsigned long)c->sun[k]);
            d->sun++;
        }
    }
    for (m = 0; m < EBBON_MINUTES; m++) {
        uint32_t got = float_bits(heights[m]);
        unsigned long ulps;
        /* Bits are compared, not values: identical NaNs match, while 0.0 and -0.0 count as a
           difference of 0 ulp. */
        if (got == c->heights[m]) continue;
        ulps = ulp_distance(got, c->heights[m]);
        if (ulps > d->worst_height_ulp) d->worst_height_ulp = ulps;
        /* shown rises for every differing height, though only three are printed, so it ends as the
           day's total. */
        if (shown++ < 3)
            printf("DIFF %s heights[%d]: got %.9g (0x%08lx) want %.9g (0x%08lx), %lu ulp\n", station_day_name(i), m,
                   heights[m], (unsigned long)got, bits_float(c->heights[m]), (unsigned long)c->heights[m], ulps);
        d->heights++;
    }
    if (shown > 3) printf("DIFF %s: %d of 1440 heights differ\n", station_day_name(i), shown);
}

int report_differences(const char *against, const struct output_differences *d)
{
    printf(
        "against %s, %d station-days: %ld of %ld heights differ (worst %lu ulp), "
        "%ld of %ld sun times differ\n",
        against, STATION_DAY_COUNT, d->heights, (long)STATION_DAY_COUNT * EBBON_MINUTES, d->worst_height_ulp, d->sun,
        (long)STATION_DAY_COUNT * 2);
    return d->heights != 0 || d->sun != 0;
}
