// The loading veil of the cloud archive's operations.
#pragma once

#include <memory>
#include <string>

namespace K_SDK {

class CosTips {
  public:
    static CosTips* Instance();
    void ShowLoading(const std::string& msg, bool show);
    void HideLoading();
};

}  // namespace K_SDK
