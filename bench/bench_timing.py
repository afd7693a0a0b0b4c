"""Timing shared by the benchmark scripts."""
import time


def best_of(runs, fn):
    """The shortest wall-clock time in seconds of `runs` calls of fn()."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)
