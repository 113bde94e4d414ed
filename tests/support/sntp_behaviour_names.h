// The loopback time server's behaviours by name, for the cases that table them.
#pragma once

#include <ostream>
#include <string>

#include "tests/fakes/sntp_server.h"

namespace fakes {

inline std::string BehaviourName(SntpServer::Behaviour b) {
    switch (b) {
        case SntpServer::Behaviour::Answer:
            return "Answer";
        case SntpServer::Behaviour::Silent:
            return "Silent";
        case SntpServer::Behaviour::Garbage:
            return "Garbage";
        case SntpServer::Behaviour::WrongOriginate:
            return "WrongOriginate";
        case SntpServer::Behaviour::ClientMode:
            return "ClientMode";
        case SntpServer::Behaviour::Unsynchronised:
            return "Unsynchronised";
        case SntpServer::Behaviour::LeapAlarm:
            return "LeapAlarm";
        case SntpServer::Behaviour::ZeroTransmit:
            return "ZeroTransmit";
        case SntpServer::Behaviour::Short:
            return "Short";
    }
    return "Behaviour" + std::to_string(static_cast<int>(b));
}

// Found by gtest through the enumeration's namespace when it prints a case.
inline void PrintTo(SntpServer::Behaviour b, std::ostream* os) {
    *os << BehaviourName(b);
}

}  // namespace fakes
