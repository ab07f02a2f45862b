#pragma once

#include <string>
#include <vector>

// Faults that can be mixed into the stream of good lines.
enum class Fault { Short, Long, NonHex, Extra, Garbage, Burst, Silence };

// Parses "short,long,nonhex,extra,garbage,burst,silence"; throws std::invalid_argument.
std::vector<Fault> parseFaults(const std::string& list);

// The bytes of a faulty line (with its ending) for the line-shaped faults.
std::string faultyLine(Fault fault, const std::string& goodLine);
