#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace desktop {

// Decodes one video file's frames into RGBA, with FFmpeg's libraries. Opened once per clip; the
// picture is decoded into one buffer kept for the decoder's life, so a steady stream of frames
// allocates nothing of ours. Frames come in order; asking for an earlier time seeks back to the start.
class VideoDecoder {
public:
    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens `path` and its first video stream; false with `error` set when it cannot be decoded.
    bool Open(const std::filesystem::path& path, std::string& error);
    bool isOpen() const { return codec_ != nullptr; }

    // Decodes up to the last frame whose time is at or before `seconds` (the first frame for earlier
    // times, the last one past the end). True when the picture changed; rgba() then holds it.
    bool SeekTo(double seconds);

    int width() const { return width_; }
    int height() const { return height_; }
    // The current picture: width x height RGBA pixels, top row first. Empty before the first frame.
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    // The time of the current picture in seconds (-1 before the first frame).
    double pictureTime() const { return pictureTime_; }
    // Frames decoded since opening (for tests of the reuse).
    int64_t framesDecoded() const { return framesDecoded_; }

private:
    // Reads the next frame into frame_; false at the end of the stream or on an error.
    bool ReadFrame();
    bool Rewind();
    void Convert();
    double TimeOf(int64_t pts) const;
    void Close();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scale_ = nullptr;
    int stream_ = -1;
    double timeBase_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    double pictureTime_ = -1;
    bool pending_ = false;  // frame_ holds a decoded frame later than the picture, not shown yet
    bool ended_ = false;
    bool draining_ = false;  // the file is read to its end; the decoder gives what it still holds
    int64_t framesDecoded_ = 0;
    int64_t shown_ = 0;  // pictures converted since the start of the stream
};

}  // namespace desktop
