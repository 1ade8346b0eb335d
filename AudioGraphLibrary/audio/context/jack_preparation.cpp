#include "audio/context/jack_preparation.h"

#include <cstdlib>
#include <future>
#include <mutex>
#include <utility>

namespace audio {

namespace {

// A scanned JUCE type whose first scan request is the scan made already, and
// whose device for the default output without inputs was made beforehand.
class PreparedType : public juce::AudioIODeviceType, private juce::AudioIODeviceType::Listener {
public:
    explicit PreparedType(std::unique_ptr<juce::AudioIODeviceType> scanned)
        : juce::AudioIODeviceType(scanned->getTypeName()), scanned_(std::move(scanned)) {
        scanned_->addListener(this);
    }
    ~PreparedType() override {
        device_.reset();
        scanned_->removeListener(this);
    }

    void Prepare() {
        scanned_->scanForDevices();
        const juce::StringArray outputs = scanned_->getDeviceNames(false);
        const int index = scanned_->getDefaultDeviceIndex(false);
        if (index >= 0 && index < outputs.size()) {
            output_ = outputs[index];
            device_.reset(scanned_->createDevice(output_, juce::String()));
        }
    }

    void scanForDevices() override {
        if (fresh_) {
            fresh_ = false;
            return;
        }
        scanned_->scanForDevices();
    }
    juce::StringArray getDeviceNames(bool wantInputNames) const override {
        return scanned_->getDeviceNames(wantInputNames);
    }
    int getDefaultDeviceIndex(bool forInput) const override { return scanned_->getDefaultDeviceIndex(forInput); }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override {
        return scanned_->getIndexOfDevice(device, asInput);
    }
    bool hasSeparateInputsAndOutputs() const override { return scanned_->hasSeparateInputsAndOutputs(); }
    // The prepared device goes to the first request for its names; any other
    // request closes it first.
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override {
        if (device_ != nullptr && outputDeviceName == output_ && inputDeviceName.isEmpty()) {
            return device_.release();
        }
        device_.reset();
        return scanned_->createDevice(outputDeviceName, inputDeviceName);
    }

private:
    void audioDeviceListChanged() override { callDeviceChangeListeners(); }

    std::unique_ptr<juce::AudioIODeviceType> scanned_;
    std::unique_ptr<juce::AudioIODevice> device_;
    juce::String output_;
    bool fresh_ = true;
};

std::unique_ptr<juce::AudioIODeviceType> Prepare() {
    std::unique_ptr<juce::AudioIODeviceType> jack(juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr) {
        return nullptr;
    }
    auto prepared = std::make_unique<PreparedType>(std::move(jack));
    prepared->Prepare();
    return prepared;
}

std::mutex& PreparationMutex() {
    static std::mutex mutex;
    return mutex;
}

bool started = false;
// Never destroyed while nobody takes it: its client then stays open until the
// process ends instead of closing while the statics are torn down.
std::future<std::unique_ptr<juce::AudioIODeviceType>>* pending = nullptr;

}  // namespace

void PreparedJack::Start() {
    const std::lock_guard<std::mutex> lock(PreparationMutex());
    if (started) {
        return;
    }
    started = true;
    pending = new std::future<std::unique_ptr<juce::AudioIODeviceType>>(std::async(std::launch::async, &Prepare));
    // A process that ends at once lets the preparation finish first: the JACK
    // library must not be torn down under the thread that is inside it.
    std::atexit([] {
        const std::lock_guard<std::mutex> lock(PreparationMutex());
        if (pending != nullptr) {
            pending->wait();
        }
    });
}

std::unique_ptr<juce::AudioIODeviceType> PreparedJack::TakeType() {
    std::future<std::unique_ptr<juce::AudioIODeviceType>>* taken = nullptr;
    {
        const std::lock_guard<std::mutex> lock(PreparationMutex());
        std::swap(taken, pending);
    }
    if (taken == nullptr) {
        return nullptr;
    }
    std::unique_ptr<juce::AudioIODeviceType> type = taken->get();
    delete taken;
    return type;
}

}  // namespace audio
