#pragma once
// A change mark that the send-next-change scheduler takes: a record's block stamp or a band's
// changed flag. A setter stores the online mark (0 or 1) in it; the scheduler reads it and clears
// it when it sends the change.
//
// Every mark set (a non-zero value stored) also advances one process-wide count, after the mark
// itself is stored. A scheduler that has scanned every record and found no mark notes the count
// it read before that scan; while the count stays there nothing has been marked since, and the
// scan can be skipped. A mark set during a scan advances the count after the scheduler read it, so
// the next call scans again.
//
// Threads: the UI thread sets marks while the link worker reads and clears them; both are atomic.

#include <atomic>
#include <cstdint>

class CChangeMark {
public:
    CChangeMark() = default;
    CChangeMark(const CChangeMark &) = delete;
    CChangeMark &operator=(const CChangeMark &) = delete;

    CChangeMark &operator=(int mark)
    {
        m_mark.store(mark);
        if (mark != 0)
            s_marksSet.fetch_add(1);
        return *this;
    }
    operator int() const { return m_mark.load(); }

    // Marks set so far in the process (it only grows).
    static std::uint64_t MarksSet() { return s_marksSet.load(); }

private:
    std::atomic<int> m_mark{0};
    static inline std::atomic<std::uint64_t> s_marksSet{0};
};
