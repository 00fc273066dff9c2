# The test that each pattern of tests/CMakeLists.txt's emulated_cases chooses a
# case (added by emulated_labels.cmake.in): fails naming those that choose none.
# -Dpatterns: how many there are; -Dchosen: how many cases they chose;
# -Dunmatched: those that chose none, each after a blank.
if(unmatched)
  message(FATAL_ERROR "patterns of tests/CMakeLists.txt's emulated_cases that choose no case:${unmatched}")
endif()
message("each of the ${patterns} patterns of emulated_cases chooses a case: ${chosen} cases chosen")
