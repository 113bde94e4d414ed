// What the window draws over the game's frame: the pinned fingers, the help line with the
// bindings (F1) and the dialog being asked, whose buttons take the player's clicks.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/window_input.h"

namespace desktop {

class Overlay {
  public:
    // The bindings, one line each, as the help shows them.
    static const std::vector<std::string>& HelpLines();
    // A binding a run adds (the developer run's keys), after the others; once each.
    static void AddHelpLine(const std::string& line);

    // Opens the font the texts are drawn with; without one the boxes are drawn bare.
    Overlay();
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    bool helpShown() const { return help_; }
    void ToggleHelp() { help_ = !help_; }

    // Where a dialog's buttons are, in output pixels of a frame of that size.
    static std::vector<SDL_Rect> ButtonRects(const Dialog& dialog, int width, int height);
    // A click at an output pixel while a dialog shows: answers the button under it. Answers
    // whether a dialog took the click (every click does while one shows).
    static bool Click(DialogQueue& dialogs, int x, int y, int width, int height);

    // Draws over the frame in the renderer's output pixels; the pins come in window points,
    // scaled by the given factor.
    void Draw(SDL_Renderer* renderer, const DialogQueue& dialogs,
              const std::vector<WindowInput::Pin>& pins, float pixelsPerPoint);

  private:
    // Draws the text centred in the box, wrapped to its width; answers its height.
    int DrawText(SDL_Renderer* renderer, const std::string& text, SDL_Rect box, SDL_Color colour,
                 bool centred);

    TTF_Font* font_ = nullptr;
    int fontSize_ = 0;
    bool help_ = false;
};

}  // namespace desktop
