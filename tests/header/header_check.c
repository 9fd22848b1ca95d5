/* header_check.c - the public header on its own, as a strict C89 or C++98
 * host sees it: built with -std=c89 / -std=c++98 -pedantic -Werror. */
#include "ebbon.h"

typedef void(EBBON_CALL *ebbon_function)(const ebbon_date *, ebbon_station *, const float *, const float *, float *);

int main(void) {
    ebbon_function f = ebbon;
    ebbon_date date = {2024, 3, 1};
    ebbon_station station = {35.0f, 30.0f, 135.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    char constituents[EBBON_CONSTITUENTS];
    char minutes[EBBON_MINUTES];
    char zone_minutes[EBBON_ZONE_MINUTES];
    float no_event = EBBON_NO_EVENT;
    (void)date;
    (void)station;
    return f != 0 && sizeof constituents == 60 && sizeof minutes == 1440 && sizeof zone_minutes == 540 &&
                   no_event == -1440.0f
               ? 0
               : 1;
}
