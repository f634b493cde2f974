"""Measuring a child process and everything it starts: wall time and peak memory.

Shared by the Python benchmarks. Memory is the peak of the whole tree's resident memory
(sampled every 50 ms from /proc) and ru_maxrss from wait4(), the largest peak of any single
process in the tree.
"""

from __future__ import annotations

import os
import subprocess
import threading
import time
from dataclasses import dataclass

SAMPLE_SECONDS = 0.05


@dataclass(frozen=True)
class Measure:
    seconds: float
    cpu_seconds: float  # user and system time of the whole tree
    tree_mib: float
    largest_mib: float


def tree_rss_kib(root: int) -> int:
    """Resident memory of `root` and all its live descendants, from /proc."""
    parents: dict[int, int] = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as handle:
                    parents[int(entry)] = int(handle.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
    members, queue = set(), [root]
    while queue:
        pid = queue.pop()
        members.add(pid)
        queue.extend(child for child, parent in parents.items() if parent == pid and child not in members)
    total = 0
    for pid in members:
        try:
            with open(f"/proc/{pid}/status") as handle:
                total += next((int(line.split()[1]) for line in handle if line.startswith("VmRSS:")), 0)
        except OSError:
            continue
    return total


def measure(argv: list[str], cwd: str | None = None) -> Measure:
    """Run `argv` to its end and measure it with its descendants; raises when it fails."""
    began = time.perf_counter()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, cwd=cwd)
    peak = [0]
    done = threading.Event()

    def sample() -> None:
        while not done.is_set():
            peak[0] = max(peak[0], tree_rss_kib(child.pid))
            done.wait(SAMPLE_SECONDS)

    sampler = threading.Thread(target=sample)
    sampler.start()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - began
    done.set()
    sampler.join()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed with status {child.returncode}: {' '.join(argv)}")
    # wait4 reports the child with its waited-for descendants; ru_maxrss is in KiB on Linux.
    return Measure(elapsed, usage.ru_utime + usage.ru_stime, peak[0] / 1024, usage.ru_maxrss / 1024)
