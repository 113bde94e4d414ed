// A gift code's reward: the amount as decimal text and the kind of reward.
#pragma once

#include <string>

namespace K_SDK {

struct GiftInfo {
    int code = 0;
    std::string value;
    std::string propType = "golds";
    // The config ID the exchange named; it decides the row when two rows grant the same amount.
    std::string configId;

    // For "golds": the config ID named by the exchange, else the first catalogue row whose
    // BuyNum is value; "" for other kinds or when no row matches.
    std::string ProductId() const;
};

}  // namespace K_SDK
