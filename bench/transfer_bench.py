#!/usr/bin/python3
"""The transfer benchmark: our receivers (through tools/qrb-receive) against the floor any
receiver could reach, the peers' own receivers, and the line's share of the time.

For every protocol and size the same real sender runs on the slave side of a raw
pseudo-terminal pair and a receiver on the master side, each as a process of its own and
each pinned to a core of its own that was idle when the run began. The receivers are ours,
the floor (bench_floor_receiver, for the block protocols: no check, an ACK as soon as a
block is in, blocking reads as large as its buffer, the file written once at the end) and
the peers'. Every round reads back every received file and compares it byte for byte with
what was sent: one wrong byte of ours fails the run. The sides take turns in a balanced
order (A B B A, then B A A B) so that a drift of the machine's load falls on all alike.

The line's share is what the pair alone needs without any sender's work: its stop-and-wait
pace for the block protocols (a 1029-byte block and a one-byte answer per block of the
file) and the raw copy of the file's bytes for the streaming ones. No receiver can beat
its sender's own cost, so the floor, not the line's share, is the yardstick.

usage: transfer_bench.py BUILD_DIR [--rounds N] [--sizes MiB,...] [--only NAME,...]
                         [--peer-sizes MiB,...] [--cores A,B]
"""
import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import tty

PYTHON_XMODEM = r"""
import os, select, sys, xmodem
fd_in, fd_out = 0, 1
def getc(size, timeout=1):
    data = b""
    while len(data) < size:
        if not select.select([fd_in], [], [], timeout)[0]:
            return data or None
        chunk = os.read(fd_in, size - len(data))
        if not chunk:
            return data or None
        data += chunk
    return data
def putc(data, timeout=1):
    return os.write(fd_out, data)
with open(sys.argv[1], "wb") as out:
    ok = xmodem.XMODEM(getc, putc, mode="xmodem1k").recv(out, crc_mode=1, quiet=1)
sys.exit(0 if ok else 1)
"""



def protocols(build):
    ours = os.path.join(build, "tools", "qrb-receive")
    floor = os.path.join(build, "bench", "bench_floor_receiver")
    pyx = ["/usr/bin/python3", "-c", PYTHON_XMODEM]
    # name, sender, our receiver, floor receiver or None,
    # [(peer name, peer receiver, file the peer writes)], line's share
    return [
        ("xmodem1k", ["sx", "-k", "-q", "source.bin"], [ours, "--quiet", "xmodem1k", "ours.bin"],
         [floor, "xmodem1k", "floor.bin"],
         [("rx", ["rx", "-q", "peer.bin"], "peer.bin"),
          ("python-xmodem", pyx + ["peer.bin"], "peer.bin")], "stopwait"),
        ("ymodem", ["sb", "-k", "-q", "source.bin"], [ours, "--quiet", "ymodem", "ours.bin"],
         [floor, "ymodem", "floor.bin"],
         [("rb", ["rb", "-q"], "source.bin")], "stopwait"),
        ("zmodem", ["sz", "-q", "source.bin"], [ours, "--quiet", "zmodem", "ours.bin"], None,
         [("rz", ["rz", "-q", "-y"], "source.bin")], "stream"),
        ("kermit", ["gkermit", "-q", "-i", "-s", "source.bin"],
         [ours, "--quiet", "kermit", "ours.bin"], None,
         [("gkermit -r", ["gkermit", "-q", "-i", "-r"], "source.bin")], "stream"),
        # Both receivers decline streaming: every packet waits for its acknowledgement.
        ("kermit-ack", ["gkermit", "-q", "-i", "-s", "source.bin"],
         [ours, "--quiet", "--no-streaming", "kermit", "ours.bin"], None,
         [("gkermit -r -S", ["gkermit", "-q", "-i", "-S", "-r"], "source.bin")], "stream"),
    ]


def busy_times():
    with open("/proc/stat") as f:
        cpus = [line.split() for line in f if line.startswith("cpu") and line[3].isdigit()]
    # user nice system idle iowait irq softirq steal: all but idle and iowait are busy
    return {int(c[0][3:]): sum(map(int, c[1:4])) + sum(map(int, c[6:9])) for c in cpus}


def idle_cores(allowed):
    """The two cores of allowed that were least busy over the last second."""
    before = busy_times()
    time.sleep(1)
    after = busy_times()
    ranked = sorted(allowed, key=lambda cpu: after.get(cpu, 0) - before.get(cpu, 0))
    return ranked[0], ranked[1 % len(ranked)]


def pinned(cpu):
    return lambda: os.sched_setaffinity(0, {cpu})


def run_pair(sender, receiver, send_dir, receive_dir, cores, timeout):
    """Runs sender on the slave and receiver on the master of a new raw pty pair, each on
    a core of its own: the receiver's wall time in ms, its exit status and its peak
    resident size in MiB."""
    # GNU time reports the receiver's own peak: a child forked from this interpreter would
    # carry the interpreter's resident size into its rusage.
    peak_file = os.path.join(receive_dir, ".peak")
    receiver = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + receiver
    master, slave = os.openpty()
    tty.setraw(slave)
    tty.setraw(master)
    start = time.perf_counter()
    s = subprocess.Popen(sender, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                         cwd=send_dir, start_new_session=True, preexec_fn=pinned(cores[0]))
    r = subprocess.Popen(receiver, stdin=master, stdout=master, stderr=subprocess.DEVNULL,
                         cwd=receive_dir, start_new_session=True, preexec_fn=pinned(cores[1]))
    os.close(slave)
    os.close(master)
    try:
        r.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(r.pid, signal.SIGKILL)
        r.wait()
    elapsed = (time.perf_counter() - start) * 1000
    try:
        s.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(s.pid, signal.SIGKILL)
        s.wait()
    peak_kib = 0
    if os.path.exists(peak_file):
        with open(peak_file) as f:
            words = f.read().split()
            peak_kib = int(words[-1]) if words and words[-1].isdigit() else 0
        os.unlink(peak_file)
    return elapsed, r.returncode, peak_kib / 1024


def line_share_ms(build, kind, size, cores):
    tool = os.path.join(build, "bench", "bench_line_limit")
    args = ["stopwait", "1029", str((size + 1023) // 1024)] if kind == "stopwait" \
        else ["stream", str(size)]
    # The tool forks its sending side: both halves share the two cores given.
    return float(subprocess.run(["taskset", "-c", f"{cores[0]},{cores[1]}", tool] + args,
                                check=True, capture_output=True, text=True).stdout)


def same_bytes(path, expected):
    """Reads the whole file back: no cached or shallow comparison."""
    try:
        with open(path, "rb") as f:
            return f.read() == expected
    except OSError:
        return False


def balanced_order(sides, round_):
    """A B B A, then B A A B: rounds 1 and 4 of each four in the given order."""
    return sides if round_ % 4 in (0, 3) else list(reversed(sides))


def spread(values):
    if not values:
        return None
    return min(values), statistics.median(values), max(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--peer-sizes", default="1,10,100",
                        help="sizes at which the peers run too (the slow ones take minutes)")
    parser.add_argument("--only", default="")
    parser.add_argument("--cores", default="", help="sender's and receiver's cores")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    only = set(filter(None, args.only.split(",")))
    sizes = [int(s) * 1024 * 1024 for s in args.sizes.split(",")]
    peer_sizes = {int(s) * 1024 * 1024 for s in args.peer_sizes.split(",") if s}
    allowed = sorted(os.sched_getaffinity(0))
    fixed_cores = tuple(int(c) for c in args.cores.split(",")) if args.cores else None
    work = tempfile.mkdtemp(prefix="qrb_bench_transfer.")
    send_dir = os.path.join(work, "send")
    receive_dir = os.path.join(work, "receive")
    os.mkdir(send_dir)
    os.mkdir(receive_dir)
    rows = []
    failed = False
    try:
        for size in sizes:
            source = os.path.join(send_dir, "source.bin")
            content = random.Random(size).randbytes(size)
            with open(source, "wb") as f:
                f.write(content)
            timeout = 60 + 2 * (size >> 20)
            for name, sender, ours, floor, peers, share_kind in protocols(args.build):
                if only and name not in only:
                    continue
                sides = [("ours", ours, "ours.bin")]
                if floor:
                    sides.append(("floor", floor, "floor.bin"))
                if size in peer_sizes:
                    sides += peers
                times = {side[0]: [] for side in sides}
                peaks = {side[0]: 0.0 for side in sides}
                failures = {side[0]: 0 for side in sides}
                shares = []
                for round_ in range(args.rounds + 1):  # round 0 warms up
                    cores = fixed_cores or idle_cores(allowed)
                    os.sched_setaffinity(0, set(allowed) - set(cores) or set(allowed))
                    for side, receiver, written in balanced_order(sides, round_):
                        target = os.path.join(receive_dir, written)
                        if os.path.exists(target):
                            os.unlink(target)
                        ms, status, peak = run_pair(sender, receiver, send_dir, receive_dir,
                                                    cores, timeout)
                        same = status == 0 and same_bytes(target, content)
                        if os.path.exists(target):
                            os.unlink(target)
                        if not same:
                            print(f"{name} {size >> 20} MiB round {round_}: {side} FAILED "
                                  f"(exit {status}, output {'differs' if status == 0 else 'none'})",
                                  flush=True)
                            failures[side] += 1
                            # Ours and the floor must deliver every byte; a peer that fails
                            # is reported.
                            failed = failed or side in ("ours", "floor")
                            times[side].append(None)
                        else:
                            times[side].append(ms if round_ > 0 else None)
                            if round_ > 0:
                                peaks[side] = max(peaks[side], peak)
                    if round_ > 0:
                        shares.append(line_share_ms(args.build, share_kind, size, cores))
                    os.sched_setaffinity(0, set(allowed))
                rows.append(Row(name, size >> 20, sides, times, peaks, failures, shares))
                rows[-1].print(flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print()
    print("## summary (median ms; ratios are ours over the other side, per round min/median/max)")
    for row in rows:
        row.print_summary()
    if failed:
        print("FAILED: a received file was missing or differed from the one sent")
        return 1
    return 0


class Row:
    def __init__(self, name, mib, sides, times, peaks, failures, shares):
        self.name, self.mib, self.sides = name, mib, [s[0] for s in sides]
        self.times, self.peaks, self.failures, self.shares = times, peaks, failures, shares

    def measured(self, side):
        return [t for t in self.times[side][1:] if t is not None]

    def ratios(self, other):
        """Ours over other, round by round (rounds where both delivered)."""
        pairs = zip(self.times["ours"][1:], self.times[other][1:])
        return [a / b for a, b in pairs if a is not None and b is not None]

    def print(self, flush=False):
        fmt = lambda s: f"{s[0]:.0f}/{s[1]:.0f}/{s[2]:.0f}" if s else "-"
        print(f"# {self.name} {self.mib} MiB", flush=flush)
        for side in self.sides:
            rounds = " ".join("-" if t is None else f"{t:.0f}" for t in self.times[side][1:])
            label = side if not self.failures[side] else f"{side} ({self.failures[side]} failed)"
            print(f"  {label:22} ms {fmt(spread(self.measured(side))):>22}  "
                  f"peak {self.peaks[side]:6.1f} MiB  rounds: {rounds}", flush=flush)
        share = [s for s in self.shares]
        print(f"  {'line share':22} ms {fmt(spread(share)):>22}  rounds: "
              + " ".join(f"{s:.0f}" for s in share), flush=flush)
        for side in self.sides[1:]:
            r = self.ratios(side)
            print(f"  ours/{side:17} {fmt3(spread(r)):>22}  rounds: "
                  + " ".join(f"{x:.3f}" for x in r), flush=flush)
        r = [a / b for a, b in zip(self.times["ours"][1:], self.shares) if a is not None]
        print(f"  ours/line share       {fmt3(spread(r)):>22}", flush=flush)

    def print_summary(self):
        ours = spread(self.measured("ours"))
        for side in self.sides[1:]:
            theirs = spread(self.measured(side))
            label = side if not self.failures[side] else f"{side} ({self.failures[side]} failed)"
            print(f"| {self.name} | {self.mib} | {label} | {fmt0(ours)} | {fmt0(theirs)} | "
                  f"{fmt3(spread(self.ratios(side)))} | {self.peaks['ours']:.1f} | "
                  f"{self.peaks[side]:.1f} |")
        share = spread(self.shares)
        r = [a / b for a, b in zip(self.times["ours"][1:], self.shares) if a is not None]
        print(f"| {self.name} | {self.mib} | line share | {fmt0(ours)} | {fmt0(share)} | "
              f"{fmt3(spread(r))} | {self.peaks['ours']:.1f} | - |")


def fmt0(s):
    return f"{s[0]:.0f}/{s[1]:.0f}/{s[2]:.0f}" if s else "-"


def fmt3(s):
    return f"{s[0]:.2f}/{s[1]:.2f}/{s[2]:.2f}" if s else "-"


if __name__ == "__main__":
    sys.exit(main())
