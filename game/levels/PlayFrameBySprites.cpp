/*
 * Plays a sprite list on an image in a routine. Play starts AnimStart, which waits out the delay,
 * steps through the frames and calls End to apply m_EndType. Stop cancels the routine by its name,
 * so End is not reached that way.
 */
#include "game/levels/PlayFrameBySprites.h"

#include "platform/engine/log.h"

void PlayFrameBySprites::Describe(engine::ClassBuilder<PlayFrameBySprites>& c) {
    c.field("m_MyImage", &PlayFrameBySprites::m_MyImage)
        .field("m_SpriteList", &PlayFrameBySprites::m_SpriteList)
        .field("m_PlayType", &PlayFrameBySprites::m_PlayType)
        .field("m_EndType", &PlayFrameBySprites::m_EndType)
        .field("m_PlaySpd", &PlayFrameBySprites::m_PlaySpd)
        .field("m_PlayOnEnable", &PlayFrameBySprites::m_PlayOnEnable)
        .field("m_Delay", &PlayFrameBySprites::m_Delay)
        .field("m_RepeatTime", &PlayFrameBySprites::m_RepeatTime);
}

void PlayFrameBySprites::OnEnable() {
    if (m_PlayOnEnable) Play();
}

void PlayFrameBySprites::Play() {
    if (!m_MyImage) m_MyImage = GetComponent<engine::Image>();
    // The name must stay the same as in Stop, which finds the routine by it.
    engine::StartRoutine(this, AnimStart(), "AnimStart");
}

void PlayFrameBySprites::Stop() {
    engine::StopRoutine(this, "AnimStart");
}

void PlayFrameBySprites::End() {
    switch (m_EndType) {
        case PlayFrameEndType::Destroy:
            engine::Destroy(gameObject());
            break;
        case PlayFrameEndType::Disable:
            gameObject()->SetActive(false);
            break;
        case PlayFrameEndType::None:
            break;
    }
}

// The caller keeps index within m_SpriteList; only the image is tested here. The size is set anew
// per frame, so frames may differ in size.
void PlayFrameBySprites::ShowFrame(std::size_t index) {
    engine::Image* image = m_MyImage.get();
    if (!image) return;
    image->overrideSprite = m_SpriteList[index];
    image->SetNativeSize();
}

engine::Routine PlayFrameBySprites::AnimStart() {
    if (m_Delay > 0) {
        // Keeps the picture off the screen until its first frame is due.
        if (m_MyImage) m_MyImage->set_enabled(false);
        co_await engine::WaitForSeconds(m_Delay);
        if (m_MyImage) m_MyImage->set_enabled(true);
    }
    if (!m_MyImage) engine::LogWarning("PlayFrameBySprites on " + name() + " has no image");
    // Counts down a copy, so the next Play starts from the full m_RepeatTime.
    int n = m_RepeatTime;
    // Without frames an endless pass would never wait: end as a finished animation does.
    if (n == 0 || m_SpriteList.empty()) {
        End();
        co_return;
    }
    const int last = static_cast<int>(m_SpriteList.size()) - 1;
    if (m_PlayType == PlayFrameType::Forward) {
        while (n != 0) {
            for (int j = 0; j <= last; ++j) {
                ShowFrame(static_cast<std::size_t>(j));
                co_await engine::WaitForSeconds(m_PlaySpd);
            }
            // A negative count is left alone and the loop never ends. With 2 passes over three
            // frames the order is 0 1 2 0 1 2.
            if (n > 0) --n;
        }
    } else if (m_PlayType == PlayFrameType::PingPong) {
        int direction = 1;
        int index = 0;
        while (true) {
            ShowFrame(static_cast<std::size_t>(index));
            const int next = index + direction;
            // A sweep ends at either end of the list, and the step back skips the end frame so
            // that it is not shown twice. Three frames and 2 sweeps give 0 1 2 1 0.
            if (next < 0 || next > last) {
                const int old = direction;
                direction = -direction;
                if (n > 0) --n;
                // A single frame has no neighbour: it stays on frame 0 for every sweep.
                index = last == 0 ? 0 : index - old;
            } else {
                index = next;
            }
            co_await engine::WaitForSeconds(m_PlaySpd);
            // Tested after the wait, so the last frame gets its full time too.
            if (n == 0) break;
        }
    }
    End();
}
