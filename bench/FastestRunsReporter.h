#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

// The console report, keeping the fastest repetition of each benchmark function with its
// counters, for the table of ratios beside their goals that each benchmark prints at the end.
// Aggregates alone (--benchmark_report_aggregates_only) leave that table empty.
class CFastestRunsReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double time = run.GetAdjustedRealTime();
            const auto [it, added] = m_fastest.try_emplace(NameOf(run), time, run);
            if (!added && time < it->second.time)
                it->second = FastestRun(time, run);
        }
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    // The fastest repetition's time, in the benchmark's unit; not a number when the function
    // did not run, e.g. under a filter.
    double Fastest(const std::string& function) const
    {
        const auto it = m_fastest.find(function);
        return it == m_fastest.end() ? NOT_RUN : it->second.time;
    }

    // A counter of the fastest repetition, or not a number.
    double Counter(const std::string& function, const std::string& counter) const
    {
        const auto it = m_fastest.find(function);
        if (it == m_fastest.end())
            return NOT_RUN;
        const auto value = it->second.counters.find(counter);
        return value == it->second.counters.end() ? NOT_RUN : value->second.value;
    }

    // The functions that ran, in name order.
    std::vector<std::string> Functions() const
    {
        std::vector<std::string> names;
        for (const auto& entry : m_fastest)
            names.push_back(entry.first);
        return names;
    }

    // One line of the table: what, the two figures, the ratio and the goal with its verdict.
    static void PrintRatio(const std::string& what, double measured, double reference, double goal,
                           int decimals = 2)
    {
        const double ratio = measured / reference;
        std::printf("%-40s %12.*f %12.*f %7.2f %5.2f %s\n", what.c_str(), decimals, measured,
                    decimals, reference, ratio, goal, ratio <= goal ? "met" : "MISSED");
    }

    static void PrintHeading(const std::string& what, const std::string& measured,
                             const std::string& reference)
    {
        std::printf("\n%-40s %12s %12s %7s %5s\n", what.c_str(), measured.c_str(),
                    reference.c_str(), "ratio", "goal");
    }

private:
    // The function's name, with its arguments when it has any (BM_Paint/sx:0/sy:0).
    static std::string NameOf(const Run& run)
    {
        const std::string& args = run.run_name.args;
        return args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + args;
    }

    static constexpr double NOT_RUN = std::numeric_limits<double>::quiet_NaN();

    struct FastestRun
    {
        FastestRun(double t, const Run& run) : time(t), counters(run.counters) {}
        double time;
        benchmark::UserCounters counters;
    };

    std::map<std::string, FastestRun> m_fastest;
};
