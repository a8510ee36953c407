// The part of sherpa-onnx's C API (release 1.13.4) that the speech program uses: the offline
// recogniser with a Moonshine model. The library is loaded at run time (dlopen), so these are the
// structures it reads, laid out field for field as that release lays them out, and the types of the
// functions looked up by name. The layouts change between releases: the program refuses a library
// of another version, the sizes and offsets below are held at compile time, and a test recognises
// speech through these declarations.
//
// Every structure is zeroed before use; only the fields named in the speech program are set.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tx::SherpaOnnx {

// This is a pointer, so == would compare addresses: compare the text itself, with strcmp or a
// string type.
inline constexpr const char* version = "1.13.4";
// A bare file name: dlopen searches the loader's own paths for a name without a slash, so loading
// one particular copy takes a path in front.
inline constexpr const char* library = "libsherpa-onnx-c-api.so";
inline constexpr const char* runtimeLibrary = "libonnxruntime.so";

extern "C" {

// Two 4-byte fields, 8 bytes with no padding, which is why model_config starts at 8.
struct FeatureConfig {
    std::int32_t sample_rate;
    std::int32_t feature_dim;
};

struct HomophoneReplacerConfig {
    const char* dict_dir;
    const char* lexicon;
    const char* rule_fsts;
};

struct OfflineTransducerModelConfig {
    const char* encoder;
    const char* decoder;
    const char* joiner;
};

struct OfflineParaformerModelConfig {
    const char* model;
};

struct OfflineNemoEncDecCtcModelConfig {
    const char* model;
};

// Four pointers and three integers make 44 bytes, padded to 48 so that the next structure starts
// on a multiple of 8.
struct OfflineWhisperModelConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    const char* task;
    std::int32_t tail_paddings;
    std::int32_t enable_token_timestamps;
    std::int32_t enable_segment_timestamps;
};

struct OfflineCanaryModelConfig {
    const char* encoder;
    const char* decoder;
    const char* src_lang;
    const char* tgt_lang;
    std::int32_t use_pnc;
};

struct OfflineCohereTranscribeModelConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    std::int32_t use_punct;
    std::int32_t use_itn;
};

struct OfflineFireRedAsrModelConfig {
    const char* encoder;
    const char* decoder;
};

struct OfflineFireRedAsrCtcModelConfig {
    const char* model;
};

struct OfflineMoonshineModelConfig {
    const char* preprocessor;
    const char* encoder;
    const char* uncached_decoder;
    const char* cached_decoder;
    const char* merged_decoder; // the encoder and a merged decoder are a model of their own
};

struct OfflineTdnnModelConfig {
    const char* model;
};

// The pointer and the float take 12 bytes, padded to 16: lm_config runs from 512 to 528, where
// decoding_method starts.
struct OfflineLMConfig {
    const char* model;
    float scale;
};

// 20 bytes padded to 24, which carries OfflineModelConfig from 152 to moonshine at 176.
struct OfflineSenseVoiceModelConfig {
    const char* model;
    const char* language;
    std::int32_t use_itn;
};

struct OfflineDolphinModelConfig {
    const char* model;
};

// Same size as the other one-pointer structures, so swapping two such neighbours in
// OfflineModelConfig, say dolphin and zipformer_ctc, would move no offset checked below. Their
// order has to be compared with the library's by eye.
struct OfflineZipformerCtcModelConfig {
    const char* model;
};

struct OfflineWenetCtcModelConfig {
    const char* model;
};

struct OfflineOmnilingualAsrCtcModelConfig {
    const char* model;
};

// The 4-byte fields sit among pointers: itn at 72 is followed by 4 bytes of padding so that
// hotwords lands on 80, and the whole takes 88. Gathering the integers together would shift
// fields.
struct OfflineFunASRNanoModelConfig {
    const char* encoder_adaptor;
    const char* llm;
    const char* embedding;
    const char* tokenizer;
    const char* system_prompt;
    const char* user_prompt;
    std::int32_t max_new_tokens;
    float temperature;
    float top_p;
    std::int32_t seed;
    const char* language;
    std::int32_t itn;
    const char* hotwords;
};

// Five 4-byte fields follow the four pointers and end at 52; 4 bytes of padding put hotwords at 56
// and make 64 in all.
struct OfflineQwen3ASRModelConfig {
    const char* conv_frontend;
    const char* encoder;
    const char* decoder;
    const char* tokenizer;
    std::int32_t max_total_len;
    std::int32_t max_new_tokens;
    float temperature;
    float top_p;
    std::int32_t seed;
    const char* hotwords;
};

struct OfflineMedAsrCtcModelConfig {
    const char* model;
};

// The model structures are held by value, so a pointer added to one of them shifts what follows
// it, here and in OfflineRecognizerConfig.
struct OfflineModelConfig {
    OfflineTransducerModelConfig transducer;
    OfflineParaformerModelConfig paraformer;
    OfflineNemoEncDecCtcModelConfig nemo_ctc;
    OfflineWhisperModelConfig whisper;
    OfflineTdnnModelConfig tdnn;
    // Starts at 96: 24 for transducer, 8 each for paraformer and nemo_ctc, 48 for whisper and 8
    // for tdnn.
    const char* tokens;
    std::int32_t num_threads;
    std::int32_t debug;
    const char* provider;
    const char* model_type;
    const char* modeling_unit;
    const char* bpe_vocab;
    const char* telespeech_ctc;
    OfflineSenseVoiceModelConfig sense_voice;
    OfflineMoonshineModelConfig moonshine;
    OfflineFireRedAsrModelConfig fire_red_asr;
    OfflineDolphinModelConfig dolphin;
    OfflineZipformerCtcModelConfig zipformer_ctc;
    OfflineCanaryModelConfig canary;
    OfflineWenetCtcModelConfig wenet_ctc;
    OfflineOmnilingualAsrCtcModelConfig omnilingual;
    OfflineMedAsrCtcModelConfig medasr;
    OfflineFunASRNanoModelConfig funasr_nano;
    OfflineFireRedAsrCtcModelConfig fire_red_asr_ctc;
    OfflineQwen3ASRModelConfig qwen3_asr;
    OfflineCohereTranscribeModelConfig cohere_transcribe;
};

// max_active_paths, hotwords_score and blank_penalty are each followed by 4 bytes of padding,
// because a pointer comes next. That puts hr at 584, and its three pointers end the structure at
// 608.
struct OfflineRecognizerConfig {
    FeatureConfig feat_config;
    OfflineModelConfig model_config;
    OfflineLMConfig lm_config;
    const char* decoding_method;
    std::int32_t max_active_paths;
    const char* hotwords_file;
    float hotwords_score;
    const char* rule_fsts;
    const char* rule_fars;
    float blank_penalty;
    HomophoneReplacerConfig hr;
};

// Text and arrays are reached through pointers, so copying this structure copies no text; take
// what is needed before the result goes to DestroyOfflineRecognizerResult.
struct OfflineRecognizerResult {
    const char* text;
    float* timestamps;
    // Followed by 4 bytes of padding, which puts tokens at 24 and json at 40.
    std::int32_t count;
    const char* tokens;
    const char* const* tokens_arr;
    const char* json;
    const char* lang;
    const char* emotion;
    const char* event;
    float* durations;
    float* ys_log_probs;
    const float* segment_timestamps;
    const float* segment_durations;
    const char* segment_texts;
    const char* const* segment_texts_arr;
    std::int32_t segment_count;
};

// Declared but not defined here: code can hold pointers to these two types and pass them back, but
// cannot create, copy or measure one.
struct OfflineRecognizer;
struct OfflineStream;

using GetVersionStr = const char* (*)();
using CreateOfflineRecognizer = const OfflineRecognizer* (*)(const OfflineRecognizerConfig*);
using DestroyOfflineRecognizer = void (*)(const OfflineRecognizer*);
using CreateOfflineStream = const OfflineStream* (*)(const OfflineRecognizer*);
using DestroyOfflineStream = void (*)(const OfflineStream*);
using AcceptWaveformOffline
    = void (*)(const OfflineStream*, std::int32_t sampleRate, const float* samples, std::int32_t count);
using DecodeOfflineStream = void (*)(const OfflineRecognizer*, const OfflineStream*);
using GetOfflineStreamResult = const OfflineRecognizerResult* (*)(const OfflineStream*);
using DestroyOfflineRecognizerResult = void (*)(const OfflineRecognizerResult*);

} // extern "C"

// The layout of release 1.13.4 on x86-64.
static_assert(sizeof(OfflineMoonshineModelConfig) == 40);
// Offsets are held as well as sizes, because two fields that change places can leave the size as
// it was.
static_assert(offsetof(OfflineMoonshineModelConfig, merged_decoder) == 32);
static_assert(sizeof(OfflineModelConfig) == 504);
static_assert(offsetof(OfflineModelConfig, tokens) == 96);
static_assert(offsetof(OfflineModelConfig, num_threads) == 104);
static_assert(offsetof(OfflineModelConfig, provider) == 112);
static_assert(offsetof(OfflineModelConfig, moonshine) == 176);
static_assert(sizeof(OfflineRecognizerConfig) == 608);
static_assert(offsetof(OfflineRecognizerConfig, model_config) == 8);
// 8 bytes of feat_config and 504 of model_config come before it.
static_assert(offsetof(OfflineRecognizerConfig, lm_config) == 512);
static_assert(offsetof(OfflineRecognizerConfig, decoding_method) == 528);
static_assert(offsetof(OfflineRecognizerConfig, hr) == 584);
static_assert(sizeof(OfflineRecognizerResult) == 128);
static_assert(offsetof(OfflineRecognizerResult, count) == 16);
static_assert(offsetof(OfflineRecognizerResult, json) == 40);

} // namespace tx::SherpaOnnx
