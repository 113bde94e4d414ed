#include "archive/CosTips.h"

#include "facade/OverlayPopups.h"

namespace K_SDK {

CosTips* CosTips::Instance() {
    static CosTips tips;  // no state of its own
    return &tips;
}

void CosTips::ShowLoading(const std::string& msg, bool show) {
    if (show) KVLoading::Show(msg);
}

void CosTips::HideLoading() {
    KVLoading::Hide();
}

}  // namespace K_SDK
