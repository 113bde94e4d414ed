// What a developer run adds to the game: the panel's manager (made in every run, inert
// outside a developer run), the log console, and the registrars of the panel's pages: the SDK
// test page ("Test/...") and the service popups nothing in the game's own flow opens.
#pragma once

#include "devtools/DevelopeButtonRegister.h"
#include "devtools/sdk/Test.h"

namespace Korvane::Develope {

// Lists the registrars and registers the types and start-up hooks; once per process. In a
// developer run (DevelopeManager::SetDeveloperRun before) the console is made after the
// first scene load, on the manager's object.
void InstallDeveloperTools();

// The SDK test page: one button a handler, the page's report as a label.
class Dev_SDKTest : public DevelopeButtonRegister {
  public:
    std::string foldRoot() const override { return "Test"; }
    int index() const override { return 200; }
    void Init() override;
    // The text element the page reports on, shown by its label.
    static K_SDK::Test::Text& Report();
};

// Entries that open the service popups.
class Dev_ServicePopups : public DevelopeButtonRegister {
  public:
    std::string foldRoot() const override { return "Popups"; }
    int index() const override { return 300; }
    void Init() override;

  private:
    // The popups of the services still to come (bug feedback, rating, the version check)
    // get their entries here, one AddDelegateButton each.
    void AddPendingServicePopups();
};

}  // namespace Korvane::Develope
