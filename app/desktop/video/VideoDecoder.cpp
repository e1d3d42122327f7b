/*
 * Demuxes and decodes one video file and keeps the picture for a requested time as RGBA pixels.
 * Open builds the chain of file, decoder and buffers. SeekTo then pulls frames through ReadFrame,
 * times them with TimeOf and has Convert overwrite the one pixel buffer. A decoded frame that is
 * not due yet waits in frame_ between calls, marked by pending_. SeekTo does nothing until an Open
 * has succeeded.
 */
#include "app/desktop/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace desktop {
namespace {

std::string Describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

}  // namespace

VideoDecoder::~VideoDecoder() {
    Close();
}

// Works on a half-built object too, since these FFmpeg calls all accept null. The others take the
// pointer's address and clear it themselves; sws_freeContext does not, so scale_ is cleared by
// hand.
void VideoDecoder::Close() {
    sws_freeContext(scale_);
    scale_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
}

bool VideoDecoder::Open(const std::filesystem::path& path, std::string& error) {
    // The libraries' own messages stay quiet: a failure is told once, through `error`.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    Close();
    const std::string name = path.string();
    int code = avformat_open_input(&format_, name.c_str(), nullptr, nullptr);
    if (code < 0) {
        error = "cannot open " + name + ": " + Describe(code);
        return false;
    }
    if ((code = avformat_find_stream_info(format_, nullptr)) < 0) {
        error = "cannot read the streams of " + name + ": " + Describe(code);
        Close();
        return false;
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder) {
        error = name + " has no video stream that can be decoded";
        Close();
        return false;
    }
    const AVStream* stream = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0 ||
        (code = avcodec_open2(codec_, decoder, nullptr)) < 0) {
        error = "cannot start the decoder of " + name;
        Close();
        return false;
    }
    width_ = codec_->width;
    height_ = codec_->height;
    // The upper bound also caps the buffer below: 8192 x 8192 x 4 is 268,435,456 bytes.
    if (width_ <= 0 || height_ <= 0 || width_ > 8192 || height_ > 8192) {
        error = name + " has no usable picture size";
        Close();
        return false;
    }
    timeBase_ = av_q2d(stream->time_base);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
        error = "out of memory opening " + name;
        Close();
        return false;
    }
    rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    pictureTime_ = -1;
    shown_ = 0;
    pending_ = ended_ = draining_ = false;
    return true;
}

double VideoDecoder::TimeOf(int64_t pts) const {
    // A frame without a timestamp takes the time of the picture before it, or 0 when there is
    // none.
    if (pts == AV_NOPTS_VALUE) return pictureTime_ < 0 ? 0 : pictureTime_;
    const int64_t start = format_->streams[stream_]->start_time;
    // Times count from the stream's own start. With a time base of 1/90000 and a start of 9000, a
    // pts of 99000 is 1.0 second.
    return static_cast<double>(pts - (start == AV_NOPTS_VALUE ? 0 : start)) * timeBase_;
}

bool VideoDecoder::ReadFrame() {
    for (;;) {
        // Frames are taken out before a packet goes in, because one packet may yield no frame or
        // several.
        const int got = avcodec_receive_frame(codec_, frame_);
        if (got == 0) {
            ++framesDecoded_;
            return true;
        }
        if (got != AVERROR(EAGAIN)) return false;  // the end, or a broken stream
        if (draining_) return false;
        if (av_read_frame(format_, packet_) < 0) {
            // The file is read: what the decoder still holds comes out next.
            draining_ = true;
            // A null packet tells the decoder that no more input comes. It then hands out its held
            // frames and ends with an end-of-file code, which leaves the loop above.
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
        // Packets of other streams, such as sound, hold a reference as well and must be released.
        av_packet_unref(packet_);
    }
}

bool VideoDecoder::Rewind() {
    if (av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // The decoder still holds frames from the old position, and once drained it takes new packets
    // only after a flush.
    avcodec_flush_buffers(codec_);
    pictureTime_ = -1;
    shown_ = 0;
    pending_ = ended_ = draining_ = false;
    return true;
}

void VideoDecoder::Convert() {
    // The context is reused while the frame's size and format stay the same and rebuilt when they
    // change. The output keeps the size found by Open.
    scale_ = sws_getCachedContext(scale_, frame_->width, frame_->height,
                                  static_cast<AVPixelFormat>(frame_->format), width_, height_,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale_) return;
    uint8_t* planes[4] = {rgba_.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width_ * 4, 0, 0, 0};
    sws_scale(scale_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
}

bool VideoDecoder::SeekTo(double seconds) {
    if (!isOpen()) return false;
    // Back to the start for an earlier time (a loop or a replay); the first picture stays for any time before
    // it.
    if (shown_ > 1 && seconds < pictureTime_ && !Rewind()) return false;
    bool changed = false;
    for (;;) {
        if (!pending_) {
            if (ended_) break;
            if (!ReadFrame()) {
                // Later calls stop here without reading again, and the last picture stays until a
                // rewind clears the flag.
                ended_ = true;
                break;
            }
            pending_ = true;
        }
        const double t = TimeOf(frame_->best_effort_timestamp);
        // The first picture shows at once; later ones once their time has come.
        if (pictureTime_ >= 0 && t > seconds) break;
        Convert();
        pictureTime_ = t;
        ++shown_;
        pending_ = false;
        changed = true;
    }
    return changed;
}

}  // namespace desktop
