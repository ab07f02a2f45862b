#include "FaultPlan.h"

#include <sstream>
#include <stdexcept>

std::vector<Fault> parseFaults(const std::string& list) {
    std::vector<Fault> faults;
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        if (name == "short")
            faults.push_back(Fault::Short);
        else if (name == "long")
            faults.push_back(Fault::Long);
        else if (name == "nonhex")
            faults.push_back(Fault::NonHex);
        else if (name == "extra")
            faults.push_back(Fault::Extra);
        else if (name == "garbage")
            faults.push_back(Fault::Garbage);
        else if (name == "burst")
            faults.push_back(Fault::Burst);
        else if (name == "silence")
            faults.push_back(Fault::Silence);
        else
            throw std::invalid_argument("unknown fault: " + name);
    }
    return faults;
}

std::string faultyLine(Fault fault, const std::string& goodLine) {
    switch (fault) {
    case Fault::Short:
        return goodLine.substr(1) + "\r";
    case Fault::Long:
        return goodLine + "0\r";
    case Fault::NonHex: {
        std::string line = goodLine;
        line[11] = 'G';
        return line + "\r";
    }
    case Fault::Extra:
        // More than five values in the right length: the first five count, the rest do not.
        return "1,2,3,4,5,6,7,8,9,A,B,CD\r";
    case Fault::Garbage: {
        // A long run with no line end, then a line end: the whole run must be dropped.
        std::string run(5000, 'Z');
        for (std::size_t i = 0; i < run.size(); i += 7)
            run[i] = static_cast<char>(1 + i % 31);
        return run + "\r";
    }
    default:
        return {};
    }
}
