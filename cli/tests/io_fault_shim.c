/* A test shim, loaded with LD_PRELOAD into the program: it makes reads of
 * a station file (a path ending in .toml) fail after EBBON_FAIL_READ_AFTER
 * bytes, writes to standard output fail after EBBON_FAIL_WRITE_AFTER
 * bytes, and raises SIGTERM once EBBON_TERM_WRITE_AFTER bytes have gone to
 * a temporary file of a plot (a path holding ".svg.").  Other descriptors
 * pass through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long long read_total, write_total, temp_total;

static long long limit(const char *name) {
    const char *value = getenv(name);
    return value ? atoll(value) : -1;
}

static int path_has(int fd, const char *part, int at_end) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    if (!at_end) return strstr(path, part) != NULL;
    const size_t len = strlen(part);
    return (size_t)n >= len && strcmp(path + n - len, part) == 0;
}

ssize_t read(int fd, void *buf, size_t count) {
    static ssize_t (*real)(int, void *, size_t);
    if (!real) real = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    const long long after = limit("EBBON_FAIL_READ_AFTER");
    if (after >= 0 && fd > 2 && path_has(fd, ".toml", 1)) {
        if (read_total >= after) {
            errno = EIO;
            return -1;
        }
        if ((long long)count > after - read_total) count = (size_t)(after - read_total);
        const ssize_t n = real(fd, buf, count);
        if (n > 0) read_total += n;
        return n;
    }
    return real(fd, buf, count);
}

ssize_t write(int fd, const void *buf, size_t count) {
    static ssize_t (*real)(int, const void *, size_t);
    if (!real) real = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    const long long out_after = limit("EBBON_FAIL_WRITE_AFTER");
    if (out_after >= 0 && fd == 1) {
        if (write_total + (long long)count > out_after) {
            errno = ENOSPC;
            return -1;
        }
        write_total += (long long)count;
    }
    const long long term_after = limit("EBBON_TERM_WRITE_AFTER");
    if (term_after >= 0 && fd > 2 && path_has(fd, ".svg.", 0)) {
        temp_total += (long long)count;
        if (temp_total > term_after) raise(SIGTERM);
    }
    return real(fd, buf, count);
}
