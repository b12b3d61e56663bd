// Comparing a benchmark with its peer timed in the same run: the repetitions of every benchmark are
// interleaved, so that repetition k of each runs in round k, close in time to the others; the
// ratio of two is the median over the rounds of ours / peer.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bonko::bench {

// argv with random interleaving switched on, unless the command line says otherwise.
inline std::vector<char*> WithInterleaving(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    for (char* a : args)
        if (std::strncmp(a, "--benchmark_enable_random_interleaving", 38) == 0) return args;
    args.insert(args.begin() + 1, interleave);
    return args;
}

// Prints the median of each benchmark's repetitions and keeps every repetition's time.
class RoundsReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> medians;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                auto& times = rounds_[run.run_name.function_name];
                if (times.size() <= size_t(run.repetition_index)) times.resize(run.repetition_index + 1, NAN);
                times[run.repetition_index] = run.GetAdjustedRealTime();
            } else if (run.aggregate_name == "median") {
                medians.push_back(run);
            }
        }
        // A single repetition has no aggregates: it is its own median.
        ConsoleReporter::ReportRuns(medians.empty() ? runs : medians);
    }

    double Ratio(const std::string& ours, const std::string& peer) const {
        const auto a = rounds_.find(ours), b = rounds_.find(peer);
        if (a == rounds_.end() || b == rounds_.end()) return NAN;
        std::vector<double> ratios;
        for (size_t k = 0; k < std::min(a->second.size(), b->second.size()); ++k)
            if (std::isfinite(a->second[k]) && std::isfinite(b->second[k]) && b->second[k] > 0)
                ratios.push_back(a->second[k] / b->second[k]);
        if (ratios.empty()) return NAN;
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    }

  private:
    std::map<std::string, std::vector<double>> rounds_;
};

}  // namespace bonko::bench
