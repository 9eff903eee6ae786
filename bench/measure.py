#!/usr/bin/env python3
"""Takes the performance figures of SkeinerWard, one measurement at a time; scripts/bench
takes them all.

Usage: measure.py MEASUREMENT --build DIR [options]
  benchmarks    the Google Benchmark runs (write path, one poll); medians and ratios to fwrite
  instructions  instructions per poll under callgrind, from two runs with different poll counts
  fidelity      skein-feed publishes COUNT records held H ms each; the fraction found in the logs
  slow-disk     the same with every file-system call of the writer held D ms by strace from
                outside (--delays), beside the bare reference poller watching the same stream
  burst         resident memory at rest, after a burst that fills the writer's queue while its
                storage does not answer, and once the storage answers again and the queue drained
  idle          CPU time and wake-ups over a window with an unchanging block, beside the reference
                10 ms poller and a bare 1 ms poll() loop started in the same window
  shutdown      time from SIGTERM to exit with a nearly full write buffer
  qt            peak resident memory of the desktop front end under Xvfb, when it was built
  period        the real period of the program's poll: a writer stamps the block with its clock
                every millisecond, so that every poll logs one record; from the stamps of the
                records logged over the window
  windows-idle  SkeinerWard.exe under Wine and Xvfb beside the bare Windows 10 ms poller (Sleep),
                each in a Wine prefix of its own: CPU time and wake-ups of each and of the Wine
                server it drives over the window; then the program's real poll period there
                (--windows-build, the `bench-windows` preset)
  windows       the size of SkeinerWard.exe
  report        skein-report reading a generated year of logs (one record a minute) and
                writing its page: time, page size, peak memory, and the A4 pages it prints to
                (headless Chromium's print to PDF, where Chromium is installed)
  summary       every figure beside its target, from the JSON file the others filled

The program reads the record channel by its fixed name (skein-feed --channel-name prints it), so
fidelity, idle, shutdown and qt belong in a mount namespace with a private /dev/shm (scripts/bench
makes one), where no other program can publish into it. Each measurement prints its figures and adds them to --json FILE.
"""

import argparse
import json
import mmap
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

BUFFER_SIZE = 4096
IDLE_RECORD = b"2026-12-31 22:03:00 #000001 Qz81xaBcDe 1"


# ---- Processes -------------------------------------------------------------------------------

def headless_environment():
    """The environment without a display, so that a program built with a desktop front end runs
    its headless one."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


class Installation:
    """The program copied into a directory of its own, with settings naming a log tree there."""

    def __init__(self, program, root):
        self.dir = tempfile.mkdtemp(prefix="skein-bench.", dir=root)
        self.program = os.path.join(self.dir, "skeinerward")
        self.logs = os.path.join(self.dir, "logs")
        shutil.copy2(program, self.program)
        os.mkdir(self.logs)
        with open(os.path.join(self.dir, "Skeinward.prefs"), "wb") as prefs:
            prefs.write(b"[Setting]\r\nDirectory = %s/\r\n" % self.logs.encode())

    def start(self, env=None, wrapper=()):
        with open(os.path.join(self.dir, "stdout"), "wb") as out, \
                open(os.path.join(self.dir, "stderr"), "wb") as err:
            return subprocess.Popen([*wrapper, self.program], cwd=self.dir,
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    env=env or headless_environment())

    def errors(self):
        with open(os.path.join(self.dir, "stderr"), "rb") as err:
            return err.read().decode(errors="replace")

    def log_path(self, text):
        return os.path.join(self.logs, text[0:4].decode(), text[5:7].decode(),
                            text[8:10].decode(), text[11:13].decode() + ".log")

    def logged_lines(self):
        lines = []
        for folder, _, files in os.walk(self.logs):
            for name in files:
                if name.endswith(".log"):
                    with open(os.path.join(folder, name), "rb") as log:
                        lines.extend(log.read().split(b"\r\n")[:-1])
        return lines

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_exact(process, limit=30.0):
    """Waits for the exit and returns its code, woken by the exit itself: Popen.wait with a time-out
    sleeps in steps of up to 50 ms, which would swamp a shutdown of a few milliseconds."""
    descriptor = os.pidfd_open(process.pid)
    try:
        waiter = select.poll()
        waiter.register(descriptor, select.POLLIN)
        if not waiter.poll(limit * 1000):
            process.kill()
    finally:
        os.close(descriptor)
    return process.wait()


def stop(process):
    """SIGTERM, then the exit code; a program that does not end within 30 s is killed."""
    process.send_signal(signal.SIGTERM)
    return wait_exact(process)


def wait_for(path, limit=20.0):
    deadline = time.monotonic() + limit
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True


def generate(feed, count, per_hour, start, seed):
    """The texts skein-feed generates for these options, published into a block of our own."""
    block = "/skein-bench-generate-%d" % os.getpid()
    result = subprocess.run([feed, "--generate", "--count", str(count), "--per-hour",
                             str(per_hour), "--start", start, "--seed", str(seed), "--hold", "0",
                             "--block", block, "--print"], check=True, stdout=subprocess.PIPE)
    os.unlink("/dev/shm" + block)
    return result.stdout.split(b"\n")[:-1]


def publish(feed, texts, hold_ms):
    subprocess.run([feed, "--stdin", "--hold", str(hold_ms)], check=True,
                   input=b"".join(t + b"\n" for t in texts))


def clear_channel(feed):
    """The channel holds the empty text: the program starts with no record to take."""
    subprocess.run([feed, "--clear"], check=True)


def channel_path(feed):
    """Where the record channel's object lies, as skein-feed names the channel."""
    name = subprocess.run([feed, "--channel-name"], check=True, stdout=subprocess.PIPE).stdout
    return "/dev/shm/" + name.decode().strip()


def reset_channel(feed):
    channel = channel_path(feed)
    if os.path.exists(channel):
        os.unlink(channel)


# The writer's file-system calls. Only those on the log tree are held (-P), so the poll's look at
# the channel's size and the main thread's own output go at their usual pace.
WRITER_CALLS = "openat,mkdirat,write,close,fstat,newfstatat,fcntl,flock,pread64,fsync,fdatasync"


def can_trace():
    """Whether strace may trace a program here (containers often forbid ptrace)."""
    if shutil.which("strace") is None:
        return False
    return subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "true"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def tree_paths(logs, texts):
    """The base directory by both its names, and every directory and file of the log tree that
    these texts make."""
    paths = {logs, logs + "/"}
    for text in texts:
        if len(text) < 36:
            continue
        levels = [text[0:4].decode(), text[5:7].decode(), text[8:10].decode()]
        for depth in range(1, 4):
            paths.add(os.path.join(logs, *levels[:depth]))
        day = os.path.join(logs, *levels)
        paths.add(os.path.join(day, text[11:13].decode() + ".log"))
        paths.add(os.path.join(day, text[11:13].decode() + "-Statistics.txt"))
    return sorted(paths)


def held_by_strace(delay, paths, released=False):
    """The words that run a program with every writer call on `paths` held `delay` by strace. -D
    keeps the program the caller's own child, so signals and the exit code are its own. With
    `released`, ending the tracer lets the program go on as before; otherwise strace stops the
    program only at the calls it traces (seccomp), but a program whose tracer ended then finds
    those calls failing."""
    words = ["strace", "-D", "-f", "-qq", "-o", "/dev/null"]
    if not released:
        words.append("--seccomp-bpf")
    words += ["-e", "trace=" + WRITER_CALLS, "-e",
              "inject=%s:delay_enter=%s" % (WRITER_CALLS, delay)]
    for path in paths:
        words += ["-P", path]
    return words


def tracer_of(pid, limit=20.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        tracer = int(status_fields("/proc/%d/status" % pid)["TracerPid"])
        if tracer:
            return tracer
        time.sleep(0.005)
    return 0


def tree_size(logs):
    return sum(os.path.getsize(os.path.join(folder, name))
               for folder, _, names in os.walk(logs) for name in names)


def wait_until_still(logs, quiet, limit):
    """Waits until the tree's size has not changed for `quiet` seconds; the seconds it took."""
    began = time.monotonic()
    size, since = tree_size(logs), began
    while time.monotonic() - began < limit:
        time.sleep(0.2)
        now = tree_size(logs)
        if now != size:
            size, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            break
    return time.monotonic() - began


# ---- /proc -------------------------------------------------------------------------------------

def status_fields(path):
    fields = {}
    with open(path) as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def task_figures(pid):
    """Per thread: CPU time in ns, voluntary and involuntary context switches."""
    figures = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "schedstat") as schedstat:
                runtime = int(schedstat.read().split()[0])
            status = status_fields(base + "status")
        except (FileNotFoundError, ProcessLookupError):
            continue
        figures[int(tid)] = (runtime, int(status["voluntary_ctxt_switches"]),
                             int(status["nonvoluntary_ctxt_switches"]))
    return figures


def window_totals(before, after, seconds, tids=None):
    """CPU ms and wake-ups per second between two task_figures, over the threads alive in both."""
    cpu = wakes = 0
    for tid, (runtime, voluntary, _) in after.items():
        if tid in before and (tids is None or tid in tids):
            cpu += runtime - before[tid][0]
            wakes += voluntary - before[tid][1]
    return cpu / 1e6, wakes / seconds


def peak_resident_kib(pid):
    return int(status_fields("/proc/%d/status" % pid)["VmHWM"].split()[0])


class MachineBusy:
    """How busy all CPUs were between start and now, from /proc/stat: 0 for idle, 1 for flat out."""

    def __init__(self):
        self.start = self.read()

    @staticmethod
    def read():
        with open("/proc/stat") as stat:
            fields = [int(v) for v in stat.readline().split()[1:]]
        idle = fields[3] + fields[4]  # idle, iowait
        return sum(fields[:8]) - idle, sum(fields[:8])

    def fraction(self):
        busy, total = self.read()
        return (busy - self.start[0]) / max(1, total - self.start[1])


def load_average():
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def verdict(ok):
    return "meets the target" if ok else "MISSES the target"


# ---- Measurements ------------------------------------------------------------------------

def benchmarks(args, figures):
    out = os.path.join(args.results, "benchmarks.json")
    disk = os.path.join(args.build, "bench-files")
    os.makedirs(disk, exist_ok=True)
    print("== benchmarks: write path on /dev/shm and on the disk (%s), one poll (load average %s)"
          % (disk, load_average()), flush=True)
    busy = MachineBusy()
    subprocess.run([os.path.join(args.build, "skein_bench"), "--disk-dir=" + disk,
                    "--benchmark_repetitions=%d" % args.repetitions,
                    "--benchmark_min_time=%s" % args.min_time,
                    "--benchmark_enable_random_interleaving=true",
                    "--benchmark_report_aggregates_only=true", "--benchmark_out=" + out,
                    "--benchmark_out_format=json"], check=True)
    machine = busy.fraction()
    print("all CPUs %.0f %% busy during the benchmarks, one CPU of them the benchmarks' own "
          "(load average %s at the end)" % (100 * machine, load_average()))
    with open(out) as results:
        runs = json.load(results)
    # With one repetition there are no aggregates, only the runs themselves.
    kind = ("aggregate", "median") if args.repetitions > 1 else ("iteration", None)
    medians = {b["run_name"]: b for b in runs["benchmarks"]
               if (b.get("run_type"), b.get("aggregate_name")) == kind}
    print("\nmedians of %d repetitions, rates from CPU time (user and system):" % args.repetitions)
    write = {}
    for name, run in sorted(medians.items()):
        if not name.startswith("write/"):
            continue
        _, writer, place, length = name.split("/")
        lines_per_s = run["items_per_second"]
        write.setdefault(place + "/" + length, {})[writer] = lines_per_s
    for key, rates in write.items():
        for writer in ("AppendFile", "fwrite", "ofstream"):
            ratio = rates[writer] / rates["fwrite"]
            note = ""
            if writer == "AppendFile":
                note = "  (target: at least 1.00, %s)" % verdict(ratio >= 1.0)
            print("  %-24s %8.2f M lines/s  %5.2f x fwrite%s"
                  % ("%s/%s" % (writer, key), rates[writer] / 1e6, ratio, note))
    poll = {}
    for kind in ("idle", "accept"):
        run = medians["poll/" + kind]
        poll[kind] = {"cpu_ns": run["cpu_time"], "real_ns": run["real_time"],
                      "accepted": run.get("accepted")}
        print("  poll/%-19s %8.0f ns CPU (%.0f ns real), accepted per poll %s"
              % (kind, run["cpu_time"], run["real_time"], run.get("accepted")))
    figures["write"] = write
    figures["poll_ns"] = poll
    figures["benchmark_context"] = {k: runs["context"].get(k) for k in
                                    ("num_cpus", "mhz_per_cpu", "load_avg", "library_build_type")}
    figures["benchmark_context"]["machine_busy"] = round(machine, 4)


def callgrind_instructions(driver, kind, polls, out):
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, driver, kind,
                    str(polls)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as profile:
        for line in profile:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError("no instruction count in " + out)


def instructions(args, figures):
    print("== instructions per poll under callgrind (user space only; the kernel's share of a "
          "system call is not counted)", flush=True)
    driver = os.path.join(args.build, "skein_poll_driver")
    few, many = 1000, 11000
    result = {}
    for kind in ("idle", "accept"):
        counts = [callgrind_instructions(driver, kind, n, os.path.join(
            args.results, "callgrind.%s.%d.out" % (kind, n))) for n in (few, many)]
        per_poll = (counts[1] - counts[0]) / (many - few)
        result[kind] = round(per_poll, 1)
        print("  poll/%-8s %8.1f instructions (%d polls: %d, %d polls: %d)"
              % (kind, per_poll, few, counts[0], many, counts[1]))
    print("  profiles: %s/callgrind.*.out (callgrind_annotate --inclusive=yes FILE)"
          % args.results)
    figures["instructions_per_poll"] = result


def feed_beside_reference(args, texts, hold, mode):
    """Publishes `texts`, each held `hold` ms, while the bare reference poller in `mode` watches
    the block. Gives the time the feed took in ms, how busy the machine was meanwhile, the load
    average before it, and the set of texts the poller saw."""
    with tempfile.TemporaryFile(dir=args.work) as seen:
        watcher = subprocess.Popen([os.path.join(args.build, "skein_reference_poller"), mode],
                                   stdout=seen, stderr=subprocess.DEVNULL)
        time.sleep(0.2)
        load_before = load_average()
        busy = MachineBusy()
        began = time.monotonic()
        publish(args.feed, texts, hold)
        fed_ms = (time.monotonic() - began) * 1000
        machine = busy.fraction()
        time.sleep(0.1)
        stop(watcher)
        seen.seek(0)
        return fed_ms, machine, load_before, set(seen.read().split(b"\n"))


def fidelity(args, figures):
    print("== capture fidelity: %d records a hold, %d an hour (load average %s)"
          % (args.count, args.per_hour, load_average()), flush=True)
    results = []
    for index, hold in enumerate(args.holds):
        reset_channel(args.feed)
        texts = generate(args.feed, args.count, args.per_hour, args.start, 1000 + index)
        install = Installation(args.program, args.work)
        # The first text is in the block before the program starts, so its first poll logs it.
        publish(args.feed, texts[:1], 0)
        process = install.start()
        if not wait_for(install.log_path(texts[0])):
            stop(process)
            sys.exit("fidelity: the program logged nothing; see %s" % install.dir)
        # A bare poller on the same 10 ms schedule watches the same stream: what no reader on
        # that schedule could do better.
        fed_ms, machine, load_before, watched = feed_beside_reference(
            args, texts[1:], hold, "texts-on-schedule")
        peak = peak_resident_kib(process.pid)
        code = stop(process)
        logged = install.logged_lines()
        wanted = set(texts)
        found = len(wanted.intersection(logged))
        reference_found = len(wanted.intersection(watched))
        # Lines that no text was: a poll that caught the writer halfway.
        strays = sum(1 for line in logged if line not in wanted)
        mean_hold = fed_ms / max(1, len(texts) - 1)
        print("  hold %3d ms (measured %.3f ms): %5d of %d found, %7.3f %%, %d stray lines, "
              "exit code %s; the reference poller on the same schedule %5d, %7.3f %%; load %s, "
              "CPUs %.0f %% busy" % (
                  hold, mean_hold, found, len(texts), 100 * found / len(texts), strays, code,
                  reference_found, 100 * reference_found / len(texts), load_before,
                  100 * machine), flush=True)
        results.append({"hold_ms": hold, "mean_hold_ms": round(mean_hold, 3),
                        "records": len(texts), "found": found, "strays": strays,
                        "reference_found": reference_found,
                        "exit_code": code, "peak_resident_kib": peak, "load": load_before,
                        "machine_busy": round(machine, 4)})
        install.remove()
    figures["fidelity"] = results


def slow_disk(args, figures):
    print("== capture fidelity on a slow disk: %d records held %d ms, every writer call on the log "
          "tree held %s ms by strace; the bare reference poller watches the same stream "
          "(load average %s)" % (args.count, args.slow_hold, ",".join(map(str, args.delays)),
                                 load_average()), flush=True)
    figures["slow_disk"] = None
    if not can_trace():
        print("  strace is missing or may not trace here; skipped")
        return
    results = []
    for index, delay in enumerate(args.delays):
        reset_channel(args.feed)
        texts = generate(args.feed, args.count, args.per_hour, args.start, 3000 + index)
        install = Installation(args.program, args.work)
        publish(args.feed, texts[:1], 0)
        process = install.start(
            wrapper=held_by_strace("%dms" % delay, tree_paths(install.logs, texts)))
        if not wait_for(install.log_path(texts[0]), 60):
            stop(process)
            sys.exit("slow-disk: the program logged nothing; see %s" % install.dir)
        fed_ms, machine, load_before, watched = feed_beside_reference(
            args, texts[1:], args.slow_hold, "texts")
        # The writer may still be behind, and the close waits for it only 5 s. An hour's change
        # costs it some 25 calls (closes, the levels and both files opened, their locks) without a
        # byte written, so the tree has to stay still for longer than that.
        behind_s = wait_until_still(install.logs, max(2.0, 40 * delay / 1000), 600)
        peak = peak_resident_kib(process.pid)
        code = stop(process)
        wanted = set(texts)
        logged = install.logged_lines()
        found = len(wanted.intersection(logged))
        strays = sum(1 for line in logged if line not in wanted)
        reference_found = len(wanted.intersection(watched))
        mean_hold = fed_ms / max(1, len(texts) - 1)
        notices = [line for line in install.errors().splitlines() if line]
        print("  writer calls held %3d ms: program %5d of %d found, %d stray lines, exit code %s "
              "(the tree still grew for %.1f s after the feed); reference poller %5d of %d; "
              "hold measured %.3f ms; load %s, CPUs %.0f %% busy" % (
                  delay, found, len(texts), strays, code, behind_s, reference_found, len(texts),
                  mean_hold, load_before, 100 * machine), flush=True)
        for notice in notices[:4]:
            print("    program said: " + notice)
        results.append({"delay_ms": delay, "hold_ms": args.slow_hold,
                        "mean_hold_ms": round(mean_hold, 3), "records": len(texts),
                        "found": found, "strays": strays, "exit_code": code,
                        "reference_found": reference_found, "behind_s": round(behind_s, 1),
                        "peak_resident_kib": peak, "load": load_before,
                        "machine_busy": round(machine, 4), "program": args.program})
        install.remove()
    figures["slow_disk"] = results


def burst_texts(count):
    """Records of the most a block holds (255 characters) that change hour every time, so that each
    poll queues a rollover and a record: the fastest a writer can fill the queue."""
    texts = []
    for n in range(count):
        head = b"2026-12-30 %02d:%02d:%02d #%06d " % (20 + n % 2, n // 60 % 60, n % 60, n)
        texts.append(head + b"b" * (254 - len(head)) + b"1")
    return texts


def memory_kib(pid):
    fields = status_fields("/proc/%d/status" % pid)
    return {k: int(fields[k].split()[0]) for k in ("VmRSS", "VmHWM", "RssAnon")}


def burst(args, figures):
    print("== memory: at rest, with the queue filled while the storage does not answer, and once "
          "it drained (load average %s)" % load_average(), flush=True)
    figures["burst"] = None
    if not can_trace():
        print("  strace is missing or may not trace here; skipped")
        return
    reset_channel(args.feed)
    clear_channel(args.feed)
    install = Installation(args.program, args.work)
    texts = burst_texts(args.burst_records)
    # The first call on the log tree is held until the tracer is ended below.
    process = install.start(
        wrapper=held_by_strace("3600s", tree_paths(install.logs, texts[:2]), released=True))
    tracer = tracer_of(process.pid)
    time.sleep(2)
    rest = memory_kib(process.pid)
    # Held just past the poll's period, so that nearly every record is taken, each with its change
    # of hour.
    feed = subprocess.Popen([args.feed, "--stdin", "--hold", "11"], stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL)
    def write_all():
        try:
            feed.stdin.write(b"".join(t + b"\n" for t in texts))
            feed.stdin.close()
        except BrokenPipeError:
            pass  # the feed was ended once the queue was full

    writer = threading.Thread(target=write_all, daemon=True)
    writer.start()
    began = time.monotonic()
    full = None
    while feed.poll() is None:
        if "behind the records" in install.errors():
            full = time.monotonic() - began
            break
        time.sleep(0.5)
    filled = memory_kib(process.pid)
    feed.kill()
    feed.wait()
    if tracer:
        os.kill(tracer, signal.SIGKILL)
    drained_s = wait_until_still(install.logs, 3.0, 600)
    drained = memory_kib(process.pid)
    code = stop(process)
    records = len(install.logged_lines())
    print("  at rest: VmRSS %.2f MiB (anonymous %.2f)" % (rest["VmRSS"] / 1024,
                                                       rest["RssAnon"] / 1024))
    print("  queue full%s: VmRSS %.2f MiB (anonymous %.2f), peak %.2f MiB" % (
        " after %.0f s" % full if full is not None else " NOT reached (too few records)",
        filled["VmRSS"] / 1024, filled["RssAnon"] / 1024, filled["VmHWM"] / 1024))
    print("  drained (%.0f s after the storage answered again): VmRSS %.2f MiB (anonymous %.2f), "
          "peak %.2f MiB; %d records logged, exit code %s" % (
              drained_s, drained["VmRSS"] / 1024, drained["RssAnon"] / 1024,
              drained["VmHWM"] / 1024, records, code))
    for notice in [line for line in install.errors().splitlines() if line][:4]:
        print("    program said: " + notice)
    figures["burst"] = {"rest_kib": rest, "full_kib": filled, "drained_kib": drained,
                        "full_after_s": None if full is None else round(full, 1),
                        "records_logged": records, "exit_code": code}
    install.remove()


def mapped_libraries(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return len({line.split()[-1] for line in maps if ".so" in line.split()[-1]})


def idle(args, figures):
    print("== idle cost over %d s, side by side (load average %s)"
          % (args.window, load_average()), flush=True)
    reset_channel(args.feed)
    publish(args.feed, [IDLE_RECORD], 0)
    installs = {"ours": Installation(args.program, args.work)}
    if args.lean:
        installs["lean"] = Installation(args.lean, args.work)
    processes = {}
    for name, install in installs.items():
        processes[name] = install.start()
        wait_for(install.log_path(IDLE_RECORD))
    reference = os.path.join(args.build, "skein_reference_poller")
    outputs = {}
    for mode in ("poll", "wait", "both"):
        outputs[mode] = tempfile.TemporaryFile(dir=args.work)
        processes[mode] = subprocess.Popen([reference, mode], stdout=outputs[mode],
                                           stderr=subprocess.STDOUT)
    time.sleep(args.warm_up)
    load_before = load_average()
    busy = MachineBusy()
    before = {name: task_figures(p.pid) for name, p in processes.items()}
    time.sleep(args.window)
    after = {name: task_figures(p.pid) for name, p in processes.items()}
    machine = busy.fraction()
    load_after = load_average()
    peaks = {name: peak_resident_kib(p.pid) for name, p in processes.items()}
    ours_status = status_fields("/proc/%d/status" % processes["ours"].pid)
    resident = {k: int(ours_status[k].split()[0]) for k in ("RssAnon", "RssFile")}
    libraries = mapped_libraries(processes["ours"].pid)
    codes = {name: stop(p) for name, p in processes.items()}
    for install in installs.values():
        install.remove()

    totals = {name: window_totals(before[name], after[name], args.window) for name in processes}
    main_tid = {processes["ours"].pid}
    main = window_totals(before["ours"], after["ours"], args.window, main_tid)
    capture = (totals["ours"][0] - main[0], totals["ours"][1] - main[1])
    # The other threads in the order they started: the writer, then the poll.
    others = [window_totals(before["ours"], after["ours"], args.window, {tid})
              for tid in sorted(set(after["ours"]) - main_tid)]
    ratio = totals["ours"][0] / totals["poll"][0]
    periods = {}
    for mode in ("poll", "wait"):
        outputs[mode].seek(0)
        # "poll 10 ms: N passes in S s, mean period P ms"
        words = outputs[mode].read().decode().split()
        periods[mode] = float(words[words.index("period") + 1]) if "period" in words else None

    cpus = os.cpu_count()
    measured = sum(v[0] for v in totals.values()) / (1000 * args.window * cpus)
    print("  load average at the start and end of the window: %s / %s; all %d CPUs %.1f %% busy "
          "(sampled at clock ticks), these processes %.1f %% (exact)"
          % (load_before, load_after, cpus, 100 * machine, 100 * measured))
    print("  %-36s %9s %12s %11s %9s" % ("", "CPU ms", "% of a core", "wake-ups/s", "peak MiB"))
    rows = [("SkeinerWard, headless", totals["ours"], peaks["ours"]),
            ("  its main thread", main, None),
            ("  its capture threads together", capture, None)]
    for number, figures_of_thread in enumerate(others, start=2):
        rows.append(("  its thread %d (%s)" % (number, {2: "writer", 3: "10 ms poll"}.get(
            number, "?")), figures_of_thread, None))
    if "lean" in processes:
        rows.append(("SkeinerWard built without Qt", totals["lean"], peaks["lean"]))
    rows += [("reference 10 ms poller", totals["poll"], peaks["poll"]),
             ("bare 1 ms poll() loop", totals["wait"], peaks["wait"]),
             ("reference, both loops in one", totals["both"], peaks["both"])]
    for label, (ms, wakes), peak in rows:
        print("  %-36s %9.1f %12.3f %11.1f %9s" % (label, ms, ms / (10 * args.window), wakes,
                                                   "" if peak is None else "%.2f" % (peak / 1024)))
    print("  headless resident memory: %.2f MiB anonymous, %.2f MiB file-backed, from %d shared "
          "libraries" % (resident["RssAnon"] / 1024, resident["RssFile"] / 1024, libraries))
    print("  real periods of the reference loops: 10 ms sleep %s ms, 1 ms wait %s ms"
          % (periods["poll"], periods["wait"]))
    print("  exit codes: %s" % ", ".join("%s %s" % item for item in codes.items()))
    figures["idle"] = {
        "window_s": args.window, "load_before": load_before, "load_after": load_after,
        "machine_busy": round(machine, 4), "measured_busy": round(measured, 4),
        "cpu_ms": {name: round(v[0], 2) for name, v in totals.items()},
        "wakeups_per_s": {name: round(v[1], 1) for name, v in totals.items()},
        "main_thread": [round(main[0], 2), round(main[1], 1)],
        "capture_thread": [round(capture[0], 2), round(capture[1], 1)],
        "other_threads": [[round(cpu, 2), round(wakes, 1)] for cpu, wakes in others],
        "ratio": round(ratio, 3), "peak_resident_kib": peaks, "resident_kib": resident,
        "libraries": libraries, "periods": periods}


def simulated_waiting(texts):
    """The bytes AppendFile holds after these lines, or None when one of them made it write."""
    waiting = 0
    for text in texts:
        for piece in (len(text), 2):
            if piece >= BUFFER_SIZE - waiting:
                return None
            waiting += piece
    return waiting


def shutdown(args, figures):
    print("== shutdown: SIGTERM to exit with a full write buffer, %d runs (load average %s)"
          % (args.runs, load_average()), flush=True)
    times = []
    complete = True
    for run in range(args.runs):
        reset_channel(args.feed)
        texts = generate(args.feed, 400, 3600, "2026-12-30 20", 2000 + run)
        fill = 1
        while fill < len(texts) and simulated_waiting(texts[:fill + 1]) is not None:
            fill += 1
        waiting = simulated_waiting(texts[:fill])
        install = Installation(args.program, args.work)
        publish(args.feed, texts[:1], 0)
        process = install.start()
        log = install.log_path(texts[0])
        wait_for(log)
        publish(args.feed, texts[1:fill], 15)
        time.sleep(0.05)
        held = os.path.getsize(log)
        began = time.perf_counter()
        process.send_signal(signal.SIGTERM)
        code = wait_exact(process)
        elapsed_ms = (time.perf_counter() - began) * 1000
        written = os.path.getsize(log)
        ok = written == waiting and held == 0 and code == 0
        complete = complete and ok
        times.append(elapsed_ms)
        print("  run %d: %d bytes waiting (%d on disk before), %d on disk after, %.2f ms, "
              "exit code %d%s" % (run + 1, waiting, held, written, elapsed_ms, code,
                                  "" if ok else "  <- NOT as expected"))
        install.remove()
    figures["shutdown_ms"] = {"median": round(statistics.median(times), 2),
                              "min": round(min(times), 2), "max": round(max(times), 2),
                              "runs": args.runs, "all_bytes_written": complete}


def links_qt(program):
    try:
        needed = subprocess.run(["readelf", "-d", program], check=True, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL).stdout.decode()
    except (OSError, subprocess.CalledProcessError):
        return False
    return "libQt" in needed


def start_xvfb():
    """An X server of our own: the process, and its display number (empty when it gave none)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as displayfd:
        return server, displayfd.readline().strip()


def qt(args, figures):
    print("== Qt front end", flush=True)
    figures["qt"] = None
    # The headless program becomes the desktop one beside it when a display can be opened.
    desktop = os.path.join(os.path.dirname(args.program), "skeinerward-desktop")
    if not links_qt(desktop):
        print("  no Qt front end beside %s; skipped" % args.program)
        return
    if shutil.which("Xvfb") is None:
        print("  no Xvfb to give it a display; skipped")
        return
    reset_channel(args.feed)
    server, number = start_xvfb()
    install = None
    try:
        if not number:
            print("  Xvfb gave no display; skipped")
            return
        env = headless_environment()
        env["DISPLAY"] = ":" + number
        install = Installation(args.program, args.work)
        shutil.copy2(desktop, os.path.join(install.dir, "skeinerward-desktop"))
        publish(args.feed, [IDLE_RECORD], 0)
        process = install.start(env)
        wait_for(install.log_path(IDLE_RECORD))
        # The bare 10 ms poller beside it, measured in the same window.
        reference = subprocess.Popen([os.path.join(args.build, "skein_reference_poller"), "poll"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        time.sleep(args.warm_up)
        before = task_figures(process.pid)
        before_reference = task_figures(reference.pid)
        time.sleep(args.window)
        after = task_figures(process.pid)
        after_reference = task_figures(reference.pid)
        peak = peak_resident_kib(process.pid)
        code = stop(process)
        stop(reference)
        cpu_ms, wakes = window_totals(before, after, args.window)
        ref_ms, ref_wakes = window_totals(before_reference, after_reference, args.window)
        print("  under Xvfb: peak resident %.2f MiB; idle CPU %.1f ms over %d s, %.1f wake-ups/s; "
              "exit code %s" % (peak / 1024, cpu_ms, args.window, wakes, code))
        print("  the bare 10 ms poller beside it: CPU %.1f ms, %.1f wake-ups/s" % (ref_ms, ref_wakes))
        figures["qt"] = {"peak_resident_kib": peak, "cpu_ms": round(cpu_ms, 2),
                         "window_s": args.window, "wakeups_per_s": round(wakes, 1),
                         "reference_cpu_ms": round(ref_ms, 2),
                         "reference_wakeups_per_s": round(ref_wakes, 1)}
    finally:
        server.terminate()
        server.wait()
        if install:
            install.remove()


# ---- The poll's real period ------------------------------------------------------------------

STAMP = re.compile(rb" T(\d{12}) ")


def stamp_text(count, micros):
    """A record of fixed length holding the stamper's clock in microseconds."""
    return b"2026-12-31 22:03:00 #%06d T%012d 1" % (count % 1000000, micros)


def period_of(lines, first_s, last_s):
    """The mean period from the stamps of the logged records between two times of the stamper's
    clock: each poll logged the record the stamper had published last, at most one stamping
    interval before the poll. Also the longest gap and the gaps of more than one and a half
    periods, where a poll may have found the record of the poll before."""
    stamps = sorted(int(m.group(1)) for m in (STAMP.search(line) for line in lines) if m)
    stamps = [t for t in stamps if first_s * 1e6 <= t <= last_s * 1e6]
    if len(stamps) < 2:
        return None
    gaps = [b - a for a, b in zip(stamps, stamps[1:])]
    return {"polls": len(stamps),
            "period_ms": round((stamps[-1] - stamps[0]) / 1000 / (len(stamps) - 1), 5),
            "longest_gap_ms": round(max(gaps) / 1000, 3),
            "long_gaps": sum(1 for g in gaps if g > 15000)}


def describe_period(where, result):
    if result is None:
        print("  %s: too few records logged to tell" % where)
        return
    print("  %s: mean period %.4f ms over %d polls; longest gap %.3f ms, %d gaps over 15 ms"
          % (where, result["period_ms"], result["polls"], result["longest_gap_ms"],
             result["long_gaps"]))


def period(args, figures):
    print("== the poll's real period over %d s: a writer stamps the block every millisecond "
          "(load average %s)" % (args.window, load_average()), flush=True)
    reset_channel(args.feed)
    clear_channel(args.feed)
    install = Installation(args.program, args.work)
    process = install.start()
    time.sleep(1)
    # The stamper is the measuring instrument: another program's work must not stall it, or the
    # polls meanwhile find the record of the poll before and go uncounted.
    try:
        os.nice(-10)
    except PermissionError:
        pass
    began = time.monotonic()
    busy = MachineBusy()
    count = 0
    with open(channel_path(args.feed), "r+b") as channel:
        block = mmap.mmap(channel.fileno(), 256)
        while True:
            elapsed = time.monotonic() - began
            if elapsed > args.warm_up + args.window + 0.5:
                break
            count += 1
            block[0:44] = stamp_text(count, int(elapsed * 1e6)) + b"\0"
            time.sleep(0.001)
        block.close()
    machine = busy.fraction()
    code = stop(process)
    result = period_of(install.logged_lines(), args.warm_up, args.warm_up + args.window)
    describe_period("%s (exit code %s; all CPUs %.0f %% busy)" % (args.program, code,
                                                                 100 * machine), result)
    install.remove()
    figures["period"] = dict(result or {}, program=args.program, load=load_average(),
                             machine_busy=round(machine, 4))


# ---- Windows under Wine ----------------------------------------------------------------------

class WinePrefix:
    """A Wine prefix of its own with a virtual desktop, as the Wine scenarios make them, on the
    display given; its own Wine server, so that each program's server is measured alone."""

    def __init__(self, root, name, display):
        self.path = os.path.join(root, name)
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display)
        self.wine = shutil.which("wine") or "/usr/lib/wine/wine64"
        self.run(["wineboot", "-i"])
        self.run(["reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/d",
                  "Default", "/f"])
        self.run(["reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Default",
                  "/d", "1024x768", "/f"])
        subprocess.run(["wineserver", "-w"], env=self.env)

    def run(self, words, before=(), **kwargs):
        return subprocess.run([*before, self.wine, *words], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, **kwargs)

    def start(self, words, **kwargs):
        return subprocess.Popen([self.wine, *words], env=self.env, stderr=subprocess.DEVNULL,
                                **kwargs)

    def process(self, name, limit=30.0):
        """The pid of the Windows process `name` (its first 15 characters) in this prefix."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/comm" % entry) as comm:
                        if comm.read().strip() != name[:15]:
                            continue
                    with open("/proc/%s/environ" % entry, "rb") as environ:
                        if b"WINEPREFIX=" + self.path.encode() + b"\0" in environ.read():
                            return int(entry)
                except (FileNotFoundError, ProcessLookupError, PermissionError):
                    continue
            time.sleep(0.1)
        return None

    def server(self):
        return self.process("wineserver64") or self.process("wineserver", 1)

    def end(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)


def windows_idle(args, figures):
    print("== Windows under Wine: idle cost over %d s beside the bare Windows poller, then the "
          "poll's real period (load average %s)" % (args.window, load_average()), flush=True)
    figures["windows_idle"] = None
    exe = args.windows_program or os.path.join(args.windows_build, "SkeinerWard.exe")
    helper = os.path.join(args.windows_build, "skein_reference_poller.exe")
    feed = os.path.join(args.windows_build, "skein-feed.exe")
    missing = [p for p in (exe, helper, feed) if not os.path.exists(p)]
    if missing or shutil.which("Xvfb") is None or shutil.which("wineserver") is None:
        print("  missing %s; skipped" % ", ".join(missing or ["Wine or Xvfb"]))
        return
    work = tempfile.mkdtemp(prefix="skein-bench-wine.", dir=args.work)
    server, number = start_xvfb()
    display = ":" + number
    prefixes = []
    try:
        ours = WinePrefix(work, "program", display)
        prefixes.append(ours)
        bare = WinePrefix(work, "poller", display)
        prefixes.append(bare)
        logs = os.path.join(work, "logs")
        os.mkdir(logs)
        shutil.copy2(exe, work)
        with open(os.path.join(work, "Skeinward.prefs"), "wb") as prefs:
            prefs.write(b"[Setting]\r\nDirectory = Z:%s\\\r\n" % logs.replace("/", "\\").encode())
        program = ours.start([os.path.join(work, "SkeinerWard.exe")], cwd=work)
        program_pid = ours.process("SkeinerWard.exe")
        time.sleep(3)
        # The block holds a record, as it does between two records of the writer.
        ours.run([feed, "--stdin", "--hold", "0"], input=IDLE_RECORD + b"\n")
        wait_for(os.path.join(logs, "2026", "12", "31", "22.log"))
        poller = bare.start([helper, "poll", str(args.warm_up + args.window + 3)],
                            stdout=subprocess.PIPE)
        poller_pid = bare.process("skein_reference_poller.exe")
        servers = {"ours": ours.server(), "poll": bare.server()}
        time.sleep(args.warm_up)
        load_before = load_average()
        busy = MachineBusy()
        pids = {"ours": program_pid, "poll": poller_pid,
                "ours_server": servers["ours"], "poll_server": servers["poll"]}
        before = {name: task_figures(pid) for name, pid in pids.items()}
        time.sleep(args.window)
        after = {name: task_figures(pid) for name, pid in pids.items()}
        machine = busy.fraction()
        totals = {name: window_totals(before[name], after[name], args.window) for name in pids}
        threads = sorted(((window_totals(before["ours"], after["ours"], args.window, {tid}), tid)
                          for tid in after["ours"] if tid in before["ours"]), reverse=True)
        poller_out = poller.communicate()[0].decode(errors="replace").split()
        poller_period = (float(poller_out[poller_out.index("period") + 1])
                         if "period" in poller_out else None)

        # The period: a stamper in the program's prefix publishes a record every millisecond.
        # At a higher priority, as on Linux (see period).
        ours.run([helper, "stamp", str(args.warm_up + args.window + 0.5)],
                 before=("nice", "-n", "-10"))
        ours.run([helper, "close"])
        try:
            code = program.wait(60)
        except subprocess.TimeoutExpired:
            program.kill()
            code = "killed"
        with open(os.path.join(logs, "2026", "12", "31", "22.log"), "rb") as log:
            lines = log.read().split(b"\r\n")
        result = period_of(lines, args.warm_up, args.warm_up + args.window)

        print("  load average at the start of the window %s; all CPUs %.1f %% busy"
              % (load_before, 100 * machine))
        print("  %-40s %9s %11s" % ("", "CPU ms", "wake-ups/s"))
        for label, name in (("SkeinerWard.exe", "ours"), ("  its Wine server", "ours_server"),
                            ("bare Windows 10 ms poller", "poll"),
                            ("  its Wine server", "poll_server")):
            print("  %-40s %9.1f %11.1f" % (label, totals[name][0], totals[name][1]))
        for (cpu, wakes), tid in threads[:4]:
            print("    SkeinerWard.exe thread %d: %.1f ms, %.1f wake-ups/s" % (tid, cpu, wakes))
        ours_cpu = totals["ours"][0] + totals["ours_server"][0]
        poll_cpu = totals["poll"][0] + totals["poll_server"][0]
        print("  wake-ups %.2f x the poller's; CPU with the server %.1f ms against %.1f, %.2f x"
              % (totals["ours"][1] / totals["poll"][1], ours_cpu, poll_cpu, ours_cpu / poll_cpu))
        print("  the bare poller's own period: %s ms" % poller_period)
        describe_period("SkeinerWard.exe's poll (exit code %s)" % code, result)
        figures["windows_idle"] = {
            "window_s": args.window, "load": load_before, "machine_busy": round(machine, 4),
            "cpu_ms": {name: round(v[0], 2) for name, v in totals.items()},
            "wakeups_per_s": {name: round(v[1], 1) for name, v in totals.items()},
            "poller_period_ms": poller_period, "period": result, "exit_code": code}
    finally:
        for prefix in prefixes:
            prefix.end()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


def windows(args, figures):
    print("== Windows executable", flush=True)
    figures["windows_exe_bytes"] = None
    if not os.path.exists(args.exe):
        print("  %s is not there; skipped" % args.exe)
        return
    size = os.path.getsize(args.exe)
    print("  %s: %d bytes, %.2f MiB" % (args.exe, size, size / 2**20))
    figures["windows_exe_bytes"] = size


def printed_pages(page, work):
    """The A4 pages `page` prints to in headless Chromium, or None without Chromium."""
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        return None
    profile = tempfile.mkdtemp(prefix="skein-bench-chromium.", dir=work)
    pdf = os.path.join(profile, "page.pdf")
    try:
        subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update",
                        "--disable-sync", "--user-data-dir=" + profile, "--no-pdf-header-footer",
                        "--print-to-pdf=" + pdf, "file://" + os.path.abspath(page)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300,
                       check=True)
        with open(pdf, "rb") as printed:
            # One page object per page; the page tree's nodes are /Pages.
            return len(re.findall(rb"/Type\s*/Page\b", printed.read()))
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def report(args, figures):
    print("== skein-report: a year of logs, one record a minute (load average %s)"
          % load_average(), flush=True)
    tree = tempfile.mkdtemp(prefix="skein-bench-report.", dir=args.work)
    try:
        logs = os.path.join(tree, "logs")
        subprocess.run([os.path.join(args.build, "skein_report_tree"), logs], check=True,
                       stdout=subprocess.DEVNULL)
        files = lines = size = 0
        for folder, _, names in os.walk(logs):
            for name in names:
                if name.endswith(".log"):
                    with open(os.path.join(folder, name), "rb") as log:
                        content = log.read()
                    files += 1
                    lines += content.count(b"\n")
                    size += len(content)
        print("  tree: %d hour logs, %d lines, %.1f MB (and an HH-Statistics.txt beside each log)"
              % (files, lines, size / 1e6))
        page = os.path.join(tree, "report.html")
        tool = os.path.join(args.build, "skein-report")
        times, cpu, peaks = [], [], []
        busy = MachineBusy()
        for _ in range(args.report_runs):
            began = time.perf_counter()
            process = subprocess.Popen([tool, logs, "--out", page], stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(process.pid, 0)
            times.append(time.perf_counter() - began)
            process.returncode = os.waitstatus_to_exitcode(status)
            if process.returncode != 0:
                sys.exit("report: skein-report ended with %d" % process.returncode)
            cpu.append(usage.ru_utime + usage.ru_stime)
            peaks.append(usage.ru_maxrss)
        machine = busy.fraction()
        peak_kib = max(peaks)
        page_bytes = os.path.getsize(page)
        median = statistics.median(times)
        print("  %d runs: median %.3f s wall (%.3f to %.3f), CPU %.3f s (median); page %d bytes "
              "(%.2f MB); peak resident %.1f MiB; all CPUs %.0f %% busy (load %s)"
              % (len(times), median, min(times), max(times), statistics.median(cpu), page_bytes,
                 page_bytes / 1e6, peak_kib / 1024, 100 * machine, load_average()))
        print("  target: at most 2 s and a page under 2 MB: %s"
              % verdict(median <= 2.0 and page_bytes < 2e6))
        pages = printed_pages(page, args.work)
        if pages is None:
            print("  printed: not measured (no chromium)")
        else:
            print("  printed (A4, headless Chromium): %d pages; target at most 8: %s"
                  % (pages, verdict(pages <= 8)))
        figures["report"] = {"files": files, "lines": lines, "bytes": size,
                             "runs": len(times), "median_s": round(median, 4),
                             "min_s": round(min(times), 4), "max_s": round(max(times), 4),
                             "cpu_s": round(statistics.median(cpu), 4),
                             "page_bytes": page_bytes, "printed_pages": pages,
                             "peak_resident_kib": peak_kib,
                             "machine_busy": round(machine, 4)}
    finally:
        shutil.rmtree(tree, ignore_errors=True)


# ---- Summary -----------------------------------------------------------------------------------

def summary(args, figures):
    rows = []

    def row(figure, value, target, ok):
        rows.append((figure, value, target, "-" if ok is None else ("yes" if ok else "NO")))

    for key, rates in figures.get("write", {}).items():
        ratio = rates["AppendFile"] / rates["fwrite"]
        row("AppendFile lines/s, %s-byte lines on %s" % tuple(reversed(key.split("/"))),
            "%.2f M (fwrite %.2f M, ofstream %.2f M)" % (rates["AppendFile"] / 1e6,
                                                         rates["fwrite"] / 1e6,
                                                         rates["ofstream"] / 1e6),
            ">= fwrite: ratio %.2f" % ratio, ratio >= 1.0)
    for kind, poll in figures.get("poll_ns", {}).items():
        instr = figures.get("instructions_per_poll", {}).get(kind)
        row("one poll, %s" % ("accepting nothing" if kind == "idle" else "accepting a record"),
            "%.0f ns, %s instructions" % (poll["cpu_ns"], "?" if instr is None else "%.0f" % instr),
            "(no target)", None)
    for result in figures.get("fidelity", []):
        hold = result["hold_ms"]
        ok = None
        target = "(reported)"
        if hold == 12:
            target = "100 % of >= 3000"
            ok = result["found"] == result["records"]
            if result["records"] < 3000:
                target += " (too few here)"
                ok = None
        elif hold == 10 and "reference_found" in result:
            # At the limit, a poll on the same schedule is the most any reader finds.
            target = "as many as the reference poller on the same schedule (%d)" % (
                result["reference_found"])
            ok = result["found"] >= result["reference_found"]
        row("records found, held %d ms (measured %.2f)" % (hold, result["mean_hold_ms"]),
            "%d of %d = %.3f %%, %d stray" % (result["found"], result["records"],
                                               100 * result["found"] / result["records"],
                                               result["strays"]), target, ok)
    for result in figures.get("slow_disk") or []:
        row("records found, held %d ms, writer calls held %d ms" % (result["hold_ms"],
                                                                    result["delay_ms"]),
            "%d of %d, %d stray, exit %s (reference poller %d)" % (
                result["found"], result["records"], result["strays"], result["exit_code"],
                result["reference_found"]),
            "as many as the reference poller", result["found"] >= result["reference_found"])
    if figures.get("burst"):
        b = figures["burst"]
        row("resident memory: rest / queue full / drained",
            "%.2f / %.2f / %.2f MiB" % (b["rest_kib"]["VmRSS"] / 1024,
                                        b["full_kib"]["VmRSS"] / 1024,
                                        b["drained_kib"]["VmRSS"] / 1024),
            "(queue bound 16 MiB)", None)
    if "idle" in figures:
        i = figures["idle"]
        ours, poll = i["cpu_ms"]["ours"], i["cpu_ms"]["poll"]
        cpu_ratio = ours / poll
        wakes, poll_wakes = i["wakeups_per_s"]["ours"], i["wakeups_per_s"]["poll"]
        wake_ratio = wakes / poll_wakes
        row("headless idle CPU over %d s" % i["window_s"],
            "%.1f ms (bare 10 ms poller %.1f)" % (ours, poll),
            "<= 1.5 x the poller: ratio %.2f" % cpu_ratio, cpu_ratio <= 1.5)
        row("headless idle wake-ups per second", "%.1f (main %.1f, capture %.1f; poller %.1f)"
            % (wakes, i["main_thread"][1], i["capture_thread"][1], poll_wakes),
            "<= 1.1 x the poller: ratio %.2f" % wake_ratio, wake_ratio <= 1.1)
        row("real period of a 10 ms sleep", "%s ms" % i["periods"]["poll"],
            "(the capture limit)", None)
    peaks = [r["peak_resident_kib"] for r in figures.get("fidelity", [])]
    if "idle" in figures:
        peaks.append(figures["idle"]["peak_resident_kib"]["ours"])
    if peaks:
        peak = max(peaks)
        i = figures.get("idle", {})
        notes = []
        if i:
            notes.append("%d shared libraries" % i["libraries"])
            lean = i["peak_resident_kib"].get("lean")
            if lean:
                notes.append("built without Qt %.2f MiB" % (lean / 1024))
            notes.append("reference with std::thread %.2f MiB"
                         % (i["peak_resident_kib"]["both"] / 1024))
        row("headless peak resident memory (VmHWM)",
            "%.2f MiB (%s)" % (peak / 1024, ", ".join(notes)), "<= 4 MiB", peak <= 4 * 1024)
    if figures.get("qt"):
        q = figures["qt"]
        row("Qt front end peak resident memory", "%.2f MiB" % (q["peak_resident_kib"] / 1024),
            "<= 40 MiB", q["peak_resident_kib"] <= 40 * 1024)
        cpu_ratio = q["cpu_ms"] / q["reference_cpu_ms"]
        wake_ratio = q["wakeups_per_s"] / q["reference_wakeups_per_s"]
        row("Qt front end idle CPU over %d s" % q["window_s"],
            "%.1f ms (bare 10 ms poller %.1f)" % (q["cpu_ms"], q["reference_cpu_ms"]),
            "<= 2 x the poller: ratio %.2f" % cpu_ratio, cpu_ratio <= 2.0)
        row("Qt front end idle wake-ups per second",
            "%.1f (poller %.1f)" % (q["wakeups_per_s"], q["reference_wakeups_per_s"]),
            "<= 1.5 x the poller: ratio %.2f" % wake_ratio, wake_ratio <= 1.5)
    elif "qt" in figures:
        row("Qt front end peak resident memory", "not measured (no Qt front end or no Xvfb)",
            "<= 40 MiB", None)
    if figures.get("period", {}).get("polls"):
        p = figures["period"]
        row("real poll period over %d polls, Linux" % p["polls"], "%.4f ms" % p["period_ms"],
            "10.00 +- 0.01 ms", abs(p["period_ms"] - 10.0) <= 0.01)
    if figures.get("windows_idle"):
        w = figures["windows_idle"]
        wakes = w["wakeups_per_s"]
        cpu = w["cpu_ms"]
        ratio = wakes["ours"] / wakes["poll"]
        row("Windows under Wine, idle wake-ups per second",
            "%.1f (bare Windows poller %.1f)" % (wakes["ours"], wakes["poll"]),
            "<= 1.2 x the poller: ratio %.2f" % ratio, ratio <= 1.2)
        ours, poll = cpu["ours"] + cpu["ours_server"], cpu["poll"] + cpu["poll_server"]
        ratio = ours / poll
        row("Windows under Wine, idle CPU with its server over %d s" % w["window_s"],
            "%.1f + %.1f ms (poller %.1f + %.1f)" % (cpu["ours"], cpu["ours_server"], cpu["poll"],
                                                     cpu["poll_server"]),
            "<= 1.5 x the poller: ratio %.2f" % ratio, ratio <= 1.5)
        if w.get("period"):
            p = w["period"]
            row("real poll period over %d polls, under Wine" % p["polls"],
                "%.4f ms" % p["period_ms"], "10.00 +- 0.01 ms", abs(p["period_ms"] - 10.0) <= 0.01)
    elif "windows_idle" in figures:
        row("Windows under Wine, idle", "not measured (no Wine, Xvfb or Windows build)",
            "(wake-ups <= 1.2 x, CPU <= 1.5 x the poller)", None)
    if figures.get("windows_exe_bytes"):
        size = figures["windows_exe_bytes"]
        row("SkeinerWard.exe size", "%.2f MiB (%d bytes)" % (size / 2**20, size), "<= 1.5 MiB",
            size <= 1.5 * 2**20)
    elif "windows_exe_bytes" in figures:
        row("SkeinerWard.exe size", "not built (no MinGW-w64)", "<= 1.5 MiB", None)
    if "shutdown_ms" in figures:
        s = figures["shutdown_ms"]
        row("SIGTERM to exit, full write buffer", "median %.1f ms (%.1f to %.1f)%s"
            % (s["median"], s["min"], s["max"], "" if s["all_bytes_written"] else
               ", BYTES LOST"), "(no target; all bytes on disk)", s["all_bytes_written"])

    if figures.get("report"):
        r = figures["report"]
        row("skein-report, a year: %d logs, %d lines, %.1f MB" % (r["files"], r["lines"],
                                                                  r["bytes"] / 1e6),
            "median %.3f s (%.3f to %.3f), page %.2f MB"
            % (r["median_s"], r["min_s"], r["max_s"], r["page_bytes"] / 1e6),
            "<= 2 s, page < 2 MB", r["median_s"] <= 2.0 and r["page_bytes"] < 2e6)
        pages = r.get("printed_pages")
        row("skein-report, the year's page printed (A4)",
            "not measured (no chromium)" if pages is None else "%d pages" % pages, "<= 8 pages",
            None if pages is None else pages <= 8)

    widths = [max(len(r[i]) for r in rows + [("figure", "value", "target", "met")])
              for i in range(4)]
    print("== summary")
    for r in [("figure", "value", "target", "met")] + rows:
        print("  " + "  ".join(text.ljust(width) for text, width in zip(r, widths)))
    missed = [r[0] for r in rows if r[3] == "NO"]
    print("\n%s" % ("every target met" if not missed else "missed: " + "; ".join(missed)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    cmake = (Path(__file__).resolve().parents[1] / "CMakeLists.txt").read_text()
    release = " ".join(re.search(r"^project\((\w+) VERSION ([\d.]+)", cmake, re.M).groups())
    parser.add_argument("--version", action="version", version="measure (%s)" % release)
    parser.add_argument("measurement", choices=["benchmarks", "instructions", "fidelity",
                                                "slow-disk", "burst", "idle", "shutdown", "qt",
                                                "period", "windows-idle", "windows", "report",
                                                "summary"])
    parser.add_argument("--build", required=True, help="the Linux build directory")
    parser.add_argument("--json", required=True, help="the file the figures are gathered in")
    parser.add_argument("--exe", default="build/windows/SkeinerWard.exe", help="(windows)")
    parser.add_argument("--windows-build", default="build/bench-windows",
                        help="the build of SkeinerWard.exe and the Windows helpers (windows-idle)")
    parser.add_argument("--windows-program", default=None,
                        help="another SkeinerWard.exe to measure, to compare (windows-idle)")
    parser.add_argument("--lean", default=None,
                        help="the program built without the desktop front end, beside it (idle)")
    parser.add_argument("--work", default=None, help="where the installations go (default /tmp)")
    parser.add_argument("--repetitions", type=int, default=7, help="(benchmarks)")
    parser.add_argument("--min-time", default="0.5", help="seconds a repetition (benchmarks)")
    parser.add_argument("--holds", default="10,11,12,15,20,50", help="hold times in ms (fidelity)")
    parser.add_argument("--count", type=int, default=3000, help="records a hold (fidelity)")
    parser.add_argument("--per-hour", type=int, default=600, help="records an hour (fidelity)")
    parser.add_argument("--start", default="2026-12-30 20", help="first record's hour (fidelity)")
    parser.add_argument("--delays", default="50,200",
                        help="ms each writer call is held (slow-disk)")
    parser.add_argument("--slow-hold", type=int, default=12, help="hold in ms (slow-disk)")
    parser.add_argument("--burst-records", type=int, default=40000,
                        help="records at most, fed until the queue is full (burst)")
    parser.add_argument("--program", default=None,
                        help="the program measured (default: skeinerward in --build); another "
                             "build of it, to compare (fidelity, slow-disk, burst, idle)")
    parser.add_argument("--window", type=int, default=30, help="seconds measured (idle, qt)")
    parser.add_argument("--warm-up", type=float, default=2.0, help="seconds before the window")
    parser.add_argument("--runs", type=int, default=7, help="runs (shutdown)")
    parser.add_argument("--report-runs", type=int, default=5, help="runs (report)")
    args = parser.parse_args()
    args.holds = [int(h) for h in args.holds.split(",")]
    args.delays = [int(d) for d in args.delays.split(",")]
    args.work = args.work or tempfile.gettempdir()
    args.program = args.program or os.path.join(args.build, "skeinerward")
    args.feed = os.path.join(args.build, "skein-feed")
    args.results = os.path.dirname(os.path.abspath(args.json))
    os.makedirs(args.results, exist_ok=True)

    figures = {}
    if os.path.exists(args.json):
        with open(args.json) as existing:
            figures = json.load(existing)
    measurements = {"benchmarks": benchmarks, "instructions": instructions, "fidelity": fidelity,
                    "slow-disk": slow_disk, "burst": burst, "idle": idle, "shutdown": shutdown,
                    "qt": qt, "period": period, "windows-idle": windows_idle, "windows": windows,
                    "report": report, "summary": summary}
    measurements[args.measurement](args, figures)
    with open(args.json, "w") as out:
        json.dump(figures, out, indent=2, sort_keys=True)


if __name__ == "__main__":
    main()
