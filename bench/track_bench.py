#!/usr/bin/python3
"""The command-line tracker's benchmark: many numbers against the host simulator on a
paced line, against what the line and the link's own pauses allow; and its peak memory
for a long run.

Time: N numbers (default 1000) on a line paced at 9600 bit/s. The limit is taken from the
simulator's log: the frames that crossed the line (42 header bytes, the body and its two
check bytes, ten bits a byte), plus the link's fixed pause before each frame it sends (a
quarter second at 9600 bit/s), plus the dialling and log-on as they happened (from the
start until the first inquiry frame) and the hang-up's guard times (from the last frame
until the simulator sees the line go down). The ratio is the run's wall time over that limit.
Every delay scales with QRB_TIME_SCALE, the line's pace included; the program's own work
does not, so a small scale is the harder test. The simulator paces only what it sends, so
two limits are given: the simulated line's (the replies' bytes) and a real line's (the
requests' bytes as well).

Lines: the same N numbers over L lines at once (default 4), each line a simulator of its
own paced at 9600 bit/s, against the one line's time; every row must be the one line's
row for that number, in input order.

Memory: M numbers (default 10000) on an unpaced line, and the program's peak resident size,
with one line and with L lines. The peak is the one /usr/bin/time reports for the program
alone: a child's own rusage also counts the memory of the process it was started from (this
script, which holds the rows).

usage: track_bench.py BUILD_DIR [--numbers N] [--lines L] [--memory-numbers M] [--scale S]
"""
import argparse
import csv
import datetime
import io
import os
import re
import subprocess
import sys
import tempfile
import time

NUMBERS = ["1Z4A7E2W0312345677", "1Z9X0R5V0318877662", "1Z2B6W1Y0344100917",
           "1ZE18V3A0355501237", "1Z0A9C4T0212121213", "A1234567895", "B2046135788",
           "VLA004512GR0001234561", "VLA008873GR0009876543", "1Z6D3K9W0361122330"]
SPEED = 9600


def prepare(source, demo):
    env = dict(os.environ, QRB_DEMO_DIR=demo)
    subprocess.run(["bash", os.path.join(source, "scripts/run-demo.sh"), "--prepare-only"],
                   env=env, check=True)


def start_hosts(build, demo, scale, paced, lines=1):
    """One simulator per line, COM1 .. COM<lines> in the system profile; their processes and
    logs."""
    hosts, logs, ports = [], [], []
    for n in range(lines):
        log = os.path.join(demo, "host%d.log" % (n + 1) if n else "host.log")
        args = [os.path.join(build, "hostsim/qrb-hostsim"), "--port", "0", "--log", log,
                "--time-scale", str(scale), "--dial-delay", "200"]
        if paced:
            args += ["--pace", "--connect-speed", str(SPEED)]
        host = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        ports.append(re.search(r":(\d+)", host.stdout.readline()).group(1))
        hosts.append(host)
        logs.append(log)
    with open(os.path.join(demo, "system.ini"), "w") as ini:
        ini.write("[ports]\n")
        for n, port in enumerate(ports):
            ini.write("COM%d=rfc2217://127.0.0.1:%s\n" % (n + 1, port))
    return hosts, logs


def stop_hosts(hosts):
    for host in hosts:
        host.terminate()
        host.wait()


def line_option(lines):
    return ["--lines", ",".join("COM%d" % (n + 1) for n in range(lines))] if lines > 1 else []


def numbers_of(count):
    return [NUMBERS[i % len(NUMBERS)] for i in range(count)]


def run_track(build, demo, count, scale, lines=1):
    env = dict(os.environ, QRB_SYSTEM_INI=os.path.join(demo, "system.ini"),
               QRB_TIME_SCALE=str(scale), QRB_NETWORK_LOGON=os.path.join(demo, "network-logon"))
    numbers = "".join(number + "\n" for number in numbers_of(count)).encode()
    started = time.monotonic()
    wall_start = datetime.datetime.now()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryFile() as given, tempfile.NamedTemporaryFile("r") as peak:
        given.write(numbers)
        given.seek(0)
        track = subprocess.Popen(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name,
                                  os.path.join(build, "track/qrb-track"), "--quiet"] +
                                 line_option(lines),
                                 stdin=given, stdout=out, stderr=err, cwd=demo, env=env)
        _, status, _ = os.wait4(track.pid, 0)
        seconds = time.monotonic() - started
        out.seek(0)
        err.seek(0)
        rows = list(csv.DictReader(io.StringIO(out.read().decode(), newline="")))
        code = os.waitstatus_to_exitcode(status)
        return code, rows, seconds, wall_start, err.read().decode(), int(peak.read()) / 1024


def rows_wrong(rows, count, reference=None):
    """Why rows are not one per number in input order (each equal to its reference row); None
    when they are."""
    if len(rows) != count:
        return "%d rows for %d numbers" % (len(rows), count)
    for i, (row, number) in enumerate(zip(rows, numbers_of(count))):
        if row["number"] != number:
            return "row %d is %s, not %s" % (i + 1, row["number"], number)
        if row["status"] in ("", "Not answered"):
            return "row %d (%s) was not answered" % (i + 1, number)
        if reference is not None and row != reference[i]:
            return "row %d (%s) differs from the one line's: %s / %s" % (
                i + 1, number, row, reference[i])
    return None


def seconds_of(match):
    return int(match.group(1)) * 3600 + int(match.group(2)) * 60 + float(match.group(3))


def line_limit(log, started, scale):
    frame_bytes = {"in": 0, "out": 0}
    client_frames = 0
    first_inquiry = None
    last_frame = last_line = None
    for line in open(log, encoding="latin-1"):
        t = re.match(r"(\d\d):(\d\d):(\d\d\.\d+) ", line)
        if t:
            last_line = seconds_of(t)
        m = re.match(r"(\d\d):(\d\d):(\d\d\.\d+) \[\d+\] frame (in|out): .* length (\d+)", line)
        if not m:
            continue
        length = int(m.group(5))
        last_frame = seconds_of(m)
        frame_bytes[m.group(4)] += 42 + length + (2 if length else 0)
        if m.group(4) == "in":
            client_frames += 1
            if first_inquiry is None and " type 1 " in line:
                stamp = started.replace(hour=int(m.group(1)), minute=int(m.group(2)),
                                        second=0, microsecond=0)
                first_inquiry = (stamp - started).total_seconds() + float(m.group(3))
    pauses = client_frames * 0.25 * scale
    # The hang-up's guard times, from the last reply until the line is down.
    hang_up = (last_line - last_frame) if last_frame is not None else 0
    fixed = pauses + (first_inquiry or 0) + hang_up
    line = lambda count: count * 10 / SPEED * scale
    # The simulator paces what it sends; a real line carries the requests at its speed too.
    return {"simulated": line(frame_bytes["out"]) + fixed,
            "real": line(frame_bytes["out"] + frame_bytes["in"]) + fixed}, frame_bytes, fixed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--numbers", type=int, default=1000)
    parser.add_argument("--lines", type=int, default=4)
    parser.add_argument("--memory-numbers", type=int, default=10000)
    parser.add_argument("--scale", type=float, default=0.05)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    failed = False

    with tempfile.TemporaryDirectory() as tmp:
        demo = os.path.join(tmp, "demo")
        prepare(source, demo)
        hosts, logs = start_hosts(build, demo, args.scale, paced=True)
        try:
            code, rows, seconds, started, err, _ = run_track(build, demo, args.numbers,
                                                              args.scale)
        finally:
            stop_hosts(hosts)
        limit, frame_bytes, pauses = line_limit(logs[0], started, args.scale)
        print("time: %d numbers at %d bit/s, QRB_TIME_SCALE=%g: exit %d, %d rows" %
              (args.numbers, SPEED, args.scale, code, len(rows)))
        print("  run %.2f s; %d bytes from the host, %d to it, %.2f s of pauses, log-on and "
              "hang-up" % (seconds, frame_bytes["out"], frame_bytes["in"], pauses))
        print("  limit of the simulated line (replies paced) %.2f s: ratio %.3f" %
              (limit["simulated"], seconds / limit["simulated"]))
        print("  limit of a real line (both directions) %.2f s: ratio %.3f" %
              (limit["real"], seconds / limit["real"]))
        wrong = rows_wrong(rows, args.numbers)
        if code not in (0, 1) or wrong:
            print(wrong or "", err, file=sys.stderr)
            return 1

        if args.lines > 1:
            demo = os.path.join(tmp, "lines")
            prepare(source, demo)
            hosts, logs = start_hosts(build, demo, args.scale, paced=True, lines=args.lines)
            try:
                code, many, many_seconds, _, err, peak = run_track(
                    build, demo, args.numbers, args.scale, lines=args.lines)
            finally:
                stop_hosts(hosts)
            shares = [sum(1 for line in open(log, encoding="latin-1")
                          if " frame in: " in line and " type 1 " in line) for log in logs]
            wrong = rows_wrong(many, args.numbers, reference=rows)
            print("lines: the same %d numbers over %d lines (a simulator each at %d bit/s): "
                  "exit %d, %d rows %s" % (args.numbers, args.lines, SPEED, code, len(many),
                                           "as the one line's" if not wrong else wrong))
            print("  run %.2f s against the one line's %.2f s: ratio %.3f (inquiries per line "
                  "%s); peak resident size %.1f MiB" %
                  (many_seconds, seconds, many_seconds / seconds,
                   ", ".join(str(n) for n in shares), peak))
            if code not in (0, 1) or wrong:
                print(err, file=sys.stderr)
                failed = True

        for lines in sorted({1, args.lines}):
            demo = os.path.join(tmp, "memory%d" % lines)
            prepare(source, demo)
            hosts, _ = start_hosts(build, demo, 0.001, paced=False, lines=lines)
            try:
                code, rows, seconds, _, err, peak = run_track(build, demo, args.memory_numbers,
                                                              0.001, lines=lines)
            finally:
                stop_hosts(hosts)
            wrong = rows_wrong(rows, args.memory_numbers)
            print("memory: %d numbers over %d line(s): exit %d, %d rows in %.1f s%s; qrb-track's "
                  "peak resident size %.1f MiB" %
                  (args.memory_numbers, lines, code, len(rows), seconds,
                   " (" + wrong + ")" if wrong else "", peak))
            failed = failed or bool(wrong)
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
