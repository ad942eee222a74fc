# Reads Google Benchmark's console output and passes it through, adding to each /detail/threads line of a
# parallel benchmark its parallel efficiency: the speed-up over the same detail on one thread, divided by
# the threads (1.00 is every thread pulling its whole weight). The one-thread line must come first.
# Threads 0 is every core: `cores` of them (awk -v cores=N).
function rate(line,    m, value, unit) {
    if (!match(line, /items_per_second=[0-9.]+[kMG]?\/s/)) return 0
    value = substr(line, RSTART + 17, RLENGTH - 19)
    unit = substr(value, length(value))
    if (unit == "k") return value * 1e3
    if (unit == "M") return value * 1e6
    if (unit == "G") return value * 1e9
    return value + 0
}
{
    if (match($1, /\/[0-9]+\/[0-9]+$/)) {
        split(substr($1, RSTART + 1), args, "/")
        name = substr($1, 1, RSTART - 1) "/" args[1]
        threads = args[2] + 0
        if (threads == 0) threads = cores + 0
        perSecond = rate($0)
        if (threads == 1) one[name] = perSecond
        else if (threads > 1 && one[name] > 0 && perSecond > 0) {
            printf "%s efficiency=%.2f (%.2fx one thread)\n", $0, perSecond / one[name] / threads, perSecond / one[name]
            next
        }
    }
    print
}
