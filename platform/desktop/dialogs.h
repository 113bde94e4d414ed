// Questions the simulated device puts to the player in the window (its native alert, an ad's
// card): one shows at a time over the frame, in the order asked, until a button is clicked.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

struct Dialog {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    std::function<void(int)> answer;  // the index of the button clicked
};

class DialogQueue {
  public:
    void Show(Dialog dialog);
    // The dialog on screen; none when nothing is asked.
    const Dialog* current() const { return dialogs_.empty() ? nullptr : &dialogs_.front(); }
    // Answers the dialog on screen with a button and shows the next; a button it doesn't have
    // is ignored.
    void Answer(int button);

  private:
    std::deque<Dialog> dialogs_;
};

// Puts the simulated device's native alert and the simulated mediation SDK's ads before the
// player as dialogs, instead of answering them at once. Call before the game boots.
void PresentDeviceDialogs(std::shared_ptr<DialogQueue> dialogs);

}  // namespace desktop
