# The differential check's stream, the same on every platform: skein-feed generates it, the real
# program logs it, and an independent model of the capture rules computes the tree it must leave.
#
# The stream is two halves: the second starts 24 hours after the first one's last hour, so it
# begins with the same hour of a later day. Every third record ends in a blank, and the program is
# closed and started again once, with such a record still in the block.
#
# Sourced, not run. The caller sets work (a scratch folder holding logs/), count, per_hour, hold,
# start (the first hour), generation_block (a block of the run's own, not the record channel) and
# settings (the program's settings file, naming $work/logs), and defines:
#   feed ARGS...      skein-feed with these arguments
#   put_first_text    publishes line 1 of $work/texts on the record channel and keeps it there
#                     until the program has read it
#   start_program     starts the program, and returns once its first poll is due
#   stop_program      closes it as a user would, and exits the script unless it ended cleanly
# then calls differential_stream_check as its last command. Where the feed can watch the program's
# poll, start_program sets feed_watch=(--polled-by PID): each record then also stays until the
# program has read it, so that a busy machine cannot fail the check.

feed_watch=()
differential_stream_checker=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/skein-check" &&
  pwd)/skein_check.py

# One half of the stream, generated into a block of its own. "10 " as the flags makes every third
# record end in a blank.
differential_stream_generate() { # count start
  feed --generate --count "$1" --per-hour "$per_hour" --start "$2" --seed "$$" \
    --transmitted "10 " --hold 0 --block "$generation_block" --print
}

differential_stream_feed() { # first last
  sed -n "$1,$2p" "$work/texts" | feed --stdin --hold "$hold" "${feed_watch[@]}" >/dev/null
}

differential_stream_check() {
  local first_half=$((count / 2)) last later restart_at started elapsed_ms
  differential_stream_generate "$first_half" "$start" >"$work/texts"
  last=$(tail -n 1 "$work/texts")
  later=$(date -u -d "${last:0:13}:00 UTC + 24 hours" '+%Y-%m-%d %H')
  differential_stream_generate "$((count - first_half))" "$later" >>"$work/texts"
  [[ $(wc -l <"$work/texts") -eq $count ]] || {
    echo "the stream could not be generated"
    exit 1
  }
  # The restart comes after the first record ending in a blank from a quarter of the stream on.
  restart_at=$(awk -v from=$((count / 4)) 'NR >= from && / $/ { print NR; exit }' "$work/texts")

  # The first text is in the channel before the program starts, so its first poll reads it.
  put_first_text
  start_program
  started=$(date +%s%N)
  differential_stream_feed 2 "$restart_at"
  sleep 0.1
  stop_program
  start_program
  differential_stream_feed $((restart_at + 1)) "$count"
  sleep 0.1
  stop_program
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  echo "fed $count texts held ${hold} ms each in ${elapsed_ms} ms; restarted after text" \
    "$restart_at; the second half starts at $later"
  python3 "$differential_stream_checker" "$work/logs" "$work/texts" --exit-summary \
    --settings "$settings" --restart-after "$restart_at"
}
