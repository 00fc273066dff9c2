// Names of parameterised test cases: letters and digits only, so a path or a
// command line can name a case (CTest and GoogleTest take nothing else).
#pragma once
#include <cctype>
#include <string>
#include <tuple>

inline std::string TestNameOf(const std::string& text) {
    std::string name;
    for (unsigned char c : text) name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name.empty() ? "empty" : name;
}

// Names each case of a table by its label: INSTANTIATE_TEST_SUITE_P(..., ByLabel()).
struct ByLabel {
    template <typename Info>
    std::string operator()(const Info& info) const { return std::string(info.param.label); }
};

// Names the two ways a run is started, a table's two columns (::testing::Bool()):
// "quiet" (true: /quiet, the outcome in the exit code) or "interactive".
struct ByRun {
    template <typename Info>
    std::string operator()(const Info& info) const { return info.param ? "quiet" : "interactive"; }
};

// Names each case of a table crossed with the two ways a run is started,
// ::testing::Combine(rows, ::testing::Bool()): its label, then "Quiet" (true)
// or "Interactive" (false).
struct ByLabelAndRun {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) ? "Quiet" : "Interactive");
    }
};

// Names each case by its text parameter, made a name (TestNameOf).
struct ByText {
    template <typename Info>
    std::string operator()(const Info& info) const { return TestNameOf(info.param); }
};
