#pragma once

// --help and --version for a fuzz target: libFuzzer takes its own flags with one dash and passes
// over those with two, so `TARGET --help` would start fuzzing without a corpus.
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/help_and_version.h"

namespace skein::fuzz {

// Called from LLVMFuzzerInitialize, which libFuzzer runs before it reads its flags.
inline void AnswerHelpOrVersion(int argc, char** argv, std::string_view target) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::string usage = "usage: " + std::string(target) +
                            " [CORPUS_DIR ...] [-FLAG=VALUE ...]\n"
                            "A libFuzzer target; scripts/fuzz runs it on a copy of its seed corpus "
                            "(fuzz/corpus/).\nlibFuzzer's own flags: " +
                            std::string(target) + " -help=1\n";
  if (const auto answered = tools::AnswerHelpOrVersion(args, target, usage)) std::exit(*answered);
}

}  // namespace skein::fuzz
