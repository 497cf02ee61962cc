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

Memory: M numbers (default 10000) on an unpaced line, and the program's peak resident size.

usage: track_bench.py BUILD_DIR [--numbers N] [--memory-numbers M] [--scale S]
"""
import argparse
import datetime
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


def start_host(build, demo, scale, paced):
    log = os.path.join(demo, "host.log")
    args = [os.path.join(build, "hostsim/qrb-hostsim"), "--port", "0", "--log", log,
            "--time-scale", str(scale), "--dial-delay", "200"]
    if paced:
        args += ["--pace", "--connect-speed", str(SPEED)]
    host = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    line = host.stdout.readline()
    port = re.search(r":(\d+)", line).group(1)
    with open(os.path.join(demo, "system.ini"), "w") as ini:
        ini.write("[ports]\nCOM1=rfc2217://127.0.0.1:%s\n" % port)
    return host, log


def run_track(build, demo, count, scale):
    env = dict(os.environ, QRB_SYSTEM_INI=os.path.join(demo, "system.ini"),
               QRB_TIME_SCALE=str(scale), QRB_NETWORK_LOGON=os.path.join(demo, "network-logon"))
    numbers = "".join(NUMBERS[i % len(NUMBERS)] + "\n" for i in range(count)).encode()
    started = time.monotonic()
    wall_start = datetime.datetime.now()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryFile() as given:
        given.write(numbers)
        given.seek(0)
        track = subprocess.Popen([os.path.join(build, "track/qrb-track"), "--quiet"],
                                 stdin=given, stdout=out, stderr=err, cwd=demo, env=env)
        _, status, usage = os.wait4(track.pid, 0)
        seconds = time.monotonic() - started
        out.seek(0)
        err.seek(0)
        rows = out.read().decode().count("\n") - 1
        code = os.waitstatus_to_exitcode(status)
        return code, rows, seconds, wall_start, err.read().decode(), usage.ru_maxrss / 1024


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
    parser.add_argument("--memory-numbers", type=int, default=10000)
    parser.add_argument("--scale", type=float, default=0.05)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    with tempfile.TemporaryDirectory() as tmp:
        demo = os.path.join(tmp, "demo")
        prepare(source, demo)
        host, log = start_host(build, demo, args.scale, paced=True)
        try:
            code, rows, seconds, started, err, _ = run_track(build, demo, args.numbers,
                                                              args.scale)
        finally:
            host.terminate()
            host.wait()
        limit, frame_bytes, pauses = line_limit(log, started, args.scale)
        print("time: %d numbers at %d bit/s, QRB_TIME_SCALE=%g: exit %d, %d rows" %
              (args.numbers, SPEED, args.scale, code, rows))
        print("  run %.2f s; %d bytes from the host, %d to it, %.2f s of pauses, log-on and "
              "hang-up" % (seconds, frame_bytes["out"], frame_bytes["in"], pauses))
        print("  limit of the simulated line (replies paced) %.2f s: ratio %.3f" %
              (limit["simulated"], seconds / limit["simulated"]))
        print("  limit of a real line (both directions) %.2f s: ratio %.3f" %
              (limit["real"], seconds / limit["real"]))
        if code not in (0, 1) or rows != args.numbers:
            print(err, file=sys.stderr)
            return 1

        demo = os.path.join(tmp, "memory")
        prepare(source, demo)
        host, _ = start_host(build, demo, 0.001, paced=False)
        try:
            code, rows, seconds, _, err, peak = run_track(build, demo, args.memory_numbers, 0.001)
        finally:
            host.terminate()
            host.wait()
        print("memory: %d numbers: exit %d, %d rows in %.1f s; qrb-track's peak resident "
              "size %.1f MiB" %
              (args.memory_numbers, code, rows, seconds, peak))
        return 0 if rows == args.memory_numbers else 1


if __name__ == "__main__":
    sys.exit(main())
