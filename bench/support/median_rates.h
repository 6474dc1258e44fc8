// Google Benchmark's console report that also keeps each benchmark's rate,
// a counter named by the benchmark program, for the ratios it prints at the
// end: the median of the repetitions, or the single run when there are none.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench_support {

class MedianRateReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianRateReporter(std::string counter) : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (run.error_occurred || !(median || single))
                continue;
            auto it = run.counters.find(counter_);
            if (it != run.counters.end())
                rates_[run.run_name.str()] = it->second.value;
        }
    }

    // The rate of the benchmark of that name; 0 when it did not run.
    double rate(const std::string& name) const
    {
        auto it = rates_.find(name);
        return it == rates_.end() ? 0.0 : it->second;
    }

private:
    std::string counter_;
    std::map<std::string, double> rates_;
};

}  // namespace bench_support
