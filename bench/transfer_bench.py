#!/usr/bin/python3
"""The transfer benchmark: our receivers (through tools/qrb-receive) against the peers'
own receivers and against what the line allows, over a raw pseudo-terminal pair.

For every protocol and size the same real sender runs on the slave side and a receiver,
ours or the peer's, on the master side, each as a process of its own, so both pay the
same start cost. Every received file is compared byte for byte with what was sent; one
wrong byte fails the run. The limit is the same pair's stop-and-wait pace for the block
protocols (a 1029-byte block and a one-byte answer per block of the file) and the raw
copy of the file's bytes for the streaming ones. One warm-up round, then ROUNDS rounds
taking turns; min/median/max of each, and each receiver's peak resident size.

usage: transfer_bench.py BUILD_DIR [--rounds N] [--sizes MiB,...] [--only NAME,...]
"""
import argparse
import filecmp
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
    pyx = ["/usr/bin/python3", "-c", PYTHON_XMODEM]
    # name, sender, our receiver, [(peer name, peer receiver, file the peer writes)], limit
    return [
        ("xmodem1k", ["sx", "-k", "-q", "source.bin"], [ours, "--quiet", "xmodem1k", "ours.bin"],
         [("rx", ["rx", "-q", "peer.bin"], "peer.bin"),
          ("python-xmodem", pyx + ["peer.bin"], "peer.bin")], "stopwait"),
        ("ymodem", ["sb", "-k", "-q", "source.bin"], [ours, "--quiet", "ymodem", "ours.bin"],
         [("rb", ["rb", "-q"], "source.bin")], "stopwait"),
        ("zmodem", ["sz", "-q", "source.bin"], [ours, "--quiet", "zmodem", "ours.bin"],
         [("rz", ["rz", "-q", "-y"], "source.bin")], "stream"),
        ("kermit", ["gkermit", "-q", "-i", "-s", "source.bin"],
         [ours, "--quiet", "kermit", "ours.bin"],
         [("gkermit -r", ["gkermit", "-q", "-i", "-r"], "source.bin")], "stream"),
        # Both receivers decline streaming: every packet waits for its acknowledgement.
        ("kermit-ack", ["gkermit", "-q", "-i", "-s", "source.bin"],
         [ours, "--quiet", "--no-streaming", "kermit", "ours.bin"],
         [("gkermit -r -S", ["gkermit", "-q", "-i", "-S", "-r"], "source.bin")], "stream"),
    ]


def run_pair(sender, receiver, send_dir, receive_dir):
    """Runs sender on the slave and receiver on the master of a new raw pty pair: the
    receiver's wall time in ms, its exit status and its peak resident size in MiB."""
    # GNU time reports the receiver's own peak: a child forked from this interpreter would
    # carry the interpreter's resident size into its rusage.
    peak_file = os.path.join(receive_dir, ".peak")
    receiver = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + receiver
    master, slave = os.openpty()
    tty.setraw(slave)
    tty.setraw(master)
    start = time.perf_counter()
    s = subprocess.Popen(sender, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                         cwd=send_dir, start_new_session=True)
    r = subprocess.Popen(receiver, stdin=master, stdout=master, stderr=subprocess.DEVNULL,
                         cwd=receive_dir, start_new_session=True)
    os.close(slave)
    os.close(master)
    r.wait()
    elapsed = (time.perf_counter() - start) * 1000
    try:
        s.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(s.pid, signal.SIGKILL)
        s.wait()
    with open(peak_file) as f:
        peak_kib = int(f.read().split()[-1])
    os.unlink(peak_file)
    return elapsed, r.returncode, peak_kib / 1024


def limit_ms(build, kind, size):
    tool = os.path.join(build, "bench", "bench_line_limit")
    args = ["stopwait", "1029", str((size + 1023) // 1024)] if kind == "stopwait" \
        else ["stream", str(size)]
    return float(subprocess.run([tool] + args, check=True, capture_output=True,
                                text=True).stdout)


def spread(values):
    if not values:
        return None
    return min(values), statistics.median(values), max(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    only = set(filter(None, args.only.split(",")))
    sizes = [int(s) * 1024 * 1024 for s in args.sizes.split(",")]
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
            with open(source, "wb") as f:
                f.write(random.Random(size).randbytes(size))
            for name, sender, ours, peers, limit_kind in protocols(args.build):
                if only and name not in only:
                    continue
                sides = [("ours", ours, "ours.bin")] + peers
                times = {side[0]: [] for side in sides}
                peaks = {side[0]: 0.0 for side in sides}
                failures = {side[0]: 0 for side in sides}
                limits = []
                for round_ in range(args.rounds + 1):  # round 0 warms up
                    for side, receiver, written in sides:
                        target = os.path.join(receive_dir, written)
                        if os.path.exists(target):
                            os.unlink(target)
                        ms, status, peak = run_pair(sender, receiver, send_dir, receive_dir)
                        same = status == 0 and os.path.exists(target) and \
                            filecmp.cmp(source, target, shallow=False)
                        if not same:
                            print(f"{name} {size >> 20} MiB: {side} FAILED "
                                  f"(exit {status}, output {'differs' if status == 0 else 'none'})",
                                  flush=True)
                            failures[side] += 1
                            # Ours must deliver every byte; a peer that fails is reported.
                            failed = failed or side == "ours"
                        elif round_ > 0:
                            times[side].append(ms)
                            peaks[side] = max(peaks[side], peak)
                    if round_ > 0:
                        limits.append(limit_ms(args.build, limit_kind, size))
                limit = statistics.median(limits)
                ours_spread = spread(times["ours"])
                for side, _, _ in peers:
                    peer_spread = spread(times[side])
                    label = side if failures[side] == 0 else f"{side} ({failures[side]} failed)"
                    rows.append((name, size >> 20, label, ours_spread, peer_spread, limit,
                                 peaks["ours"], peaks[side]))
                    print_row(rows[-1], flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print()
    print_table(rows)
    if failed:
        print("FAILED: a received file was missing or differed from the one sent")
        return 1
    return 0


HEADER = (f"{'protocol':10} {'MiB':>4} {'peer':18} {'ours ms min/med/max':>22} "
          f"{'peer ms min/med/max':>22} {'limit ms':>9} {'ours/peer':>9} {'ours/limit':>10} "
          f"{'ours MiB':>8} {'peer MiB':>8}")


def format_row(row):
    name, mib, peer, ours, theirs, limit, ours_peak, peer_peak = row
    fmt = lambda s: f"{s[0]:.0f}/{s[1]:.0f}/{s[2]:.0f}" if s else "-"
    ratio = lambda a, b: f"{a[1] / b:.2f}" if a and b else "-"
    return (f"{name:10} {mib:4} {peer:18} {fmt(ours):>22} {fmt(theirs):>22} {limit:9.0f} "
            f"{ratio(ours, theirs[1] if theirs else 0):>9} {ratio(ours, limit):>10} "
            f"{ours_peak:8.1f} {peer_peak:8.1f}")


def print_row(row, flush=False):
    print(format_row(row), flush=flush)


def print_table(rows):
    print(HEADER)
    for row in rows:
        print_row(row)


if __name__ == "__main__":
    sys.exit(main())
