// What the player needs of one audio lane of an item: 48 kHz stereo float pulled in real time,
// after the lane's processing tap and volume. Implemented over the media layer's audio mix;
// tests give their own.
#pragma once

namespace tx {

class PlayerAudioLane {
public:
    virtual ~PlayerAudioLane() = default;

    // Main thread, while the lane is not being rendered: the next render() starts at `time`
    // (item seconds); decoding ahead starts now on the lane's own thread.
    virtual void seek(double time) = 0;
    // Any thread: enough sound is decoded at the seek position to start without starving.
    virtual bool primed() const = 0;
    // Audio render thread: writes the next `frames` frames into channels[0] (left) and
    // channels[1] (right), time being the item time of the first frame. Never allocates, locks or
    // waits. Returns false when the source was late; the caller then plays silence.
    virtual bool render(float* const* channels, int frames, double time) = 0;
};

} // namespace tx
