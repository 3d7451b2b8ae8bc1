#!/usr/bin/python3
"""Kills the headless game with SIGKILL mid-play, again and again, on one data folder.

Each round starts the game on the level it saved, plays a long input script (swipes,
arrow keys, level skips with N), and is killed at a random moment. After every kill the
save store must pass SQLite's integrity check, nothing may have been set aside as
damaged, and the saved level must never be lower than after the round before.

    scripts/kill-loop.py [--game build/lamplight] [--kills 300] [--seed S]

Prints one line per 50 rounds and a closing "N passed, N failed" line; exits non-zero on
any failure.
"""
import argparse
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time


def input_script(rng, skips):
    lines = []
    for _ in range(6000):
        r = rng.random()
        if r < 0.45:
            lines.append("swipe " + rng.choice(["right", "left", "up", "down"]))
        elif r < 0.75:
            lines.append("key " + rng.choice(["Right", "Left", "Up", "Down"]))
        elif r < 0.75 + 0.01 * skips:
            lines.append("key N")
        else:
            lines.append("frames %d" % rng.randint(1, 20))
    return "\n".join(lines) + "\n"


def saved_state(game, data):
    """The saved level as a fresh start of the game reads it."""
    out = subprocess.run([game, "--headless", "--scene", "main", "--data-dir", data, "--run", "0", "--dump", "-"],
                         capture_output=True, text=True, timeout=60)
    text = out.stdout
    start = text.index("\n{") + 1 if not text.startswith("{") else 0
    return json.loads(text[start:])["saved"]["lastLevel"]


def integrity(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return db.execute("pragma integrity_check").fetchone()[0]
    finally:
        db.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default="build/lamplight")
    ap.add_argument("--kills", type=int, default=300)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    print("seed %d" % args.seed)

    data = tempfile.mkdtemp(prefix="lamplight-kills-")
    script = os.path.join(data, "play.txt")
    store = os.path.join(data, "save.db")
    last = saved_state(args.game, data) or 0
    passed = failed = 0
    mid_save = kills = round_ = 0
    while kills < args.kills:
        round_ += 1
        # Level skips while far from the end of the level set (past it the game goes back
        # to level 1), so the saved level only rises.
        with open(script, "w") as f:
            f.write(input_script(rng, skips=1.0 if last < 250 else 0.0))
        game = subprocess.Popen([args.game, "--headless", "--scene", "main", "--data-dir", data, "--script", script,
                                 "--seed", str(round_), "--run", "600"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.005, 0.2))
        game.send_signal(signal.SIGKILL)
        game.wait()
        if game.returncode == -signal.SIGKILL:
            kills += 1
        elif game.returncode != 0:
            print("round %d: the game failed (exit %d)" % (round_, game.returncode))
            failed += 1
        problems = []
        if os.path.exists(store + "-wal") and os.path.getsize(store + "-wal") > 0:
            mid_save += 1  # killed with saves still in the log: the next start must read them
        verdict = integrity(store) if os.path.exists(store) else "ok"
        if verdict != "ok":
            problems.append("integrity check: " + verdict)
        aside = [n for n in os.listdir(data) if ".damaged-" in n]
        if aside:
            problems.append("set aside: " + ", ".join(aside))
        level = saved_state(args.game, data)
        if level is None or level < last:
            problems.append("saved level went from %s to %s" % (last, level))
        if problems:
            failed += 1
            print("round %d: %s" % (round_, "; ".join(problems)))
        else:
            passed += 1
        last = level if level is not None else last
        if round_ % 50 == 0:
            print("round %d: %d kills, saved level %s, %d kills left saves in the log" % (round_, kills, last, mid_save))
    print("%d kills in %d rounds; saved level %s; %d kills left saves in the log" % (kills, round_, last, mid_save))
    print("data folder %s" % data)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
