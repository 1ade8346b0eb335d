/*
 * Puts a caching layer between JUCE's device manager and the device types, so a repeated scan
 * request costs nothing while the known list is good. The manager wraps each type as it is
 * created, and the wrapper forwards name, index and device calls unchanged. A change report only
 * marks the list stale; the next scan request decides what to do about it.
 */
#include "audio/context/cached_scan_device_manager.h"

#include "audio/context/jack_preparation.h"

namespace audio {

CachedScanDeviceType::CachedScanDeviceType(std::unique_ptr<juce::AudioIODeviceType> wrapped,
                                           std::chrono::milliseconds freshFor)
    : juce::AudioIODeviceType(wrapped->getTypeName()), wrapped_(std::move(wrapped)), freshFor_(freshFor) {
    wrapped_->addListener(this);
}

CachedScanDeviceType::~CachedScanDeviceType() { wrapped_->removeListener(this); }

void CachedScanDeviceType::scanForDevices() {
    // A skipped scan leaves stale_ set: with a change reported 0.5 s after a scan and a limit of 2
    // s, a request at 1 s returns here and one at 2.5 s scans.
    if (scanned_ && (!stale_ || Clock::now() - lastScan_ < freshFor_)) {
        return;
    }
    Rescan();
}

void CachedScanDeviceType::Rescan() {
    wrapped_->scanForDevices();
    scanned_ = true;
    // Cleared after the scan, so a change reported from inside it does not mark the new list
    // stale.
    stale_ = false;
    lastScan_ = Clock::now();
    ++scans_;
}

void CachedScanDeviceType::audioDeviceListChanged() {
    stale_ = true;
    callDeviceChangeListeners();
}

juce::StringArray CachedScanDeviceType::getDeviceNames(bool wantInputNames) const {
    return wrapped_->getDeviceNames(wantInputNames);
}

int CachedScanDeviceType::getDefaultDeviceIndex(bool forInput) const {
    return wrapped_->getDefaultDeviceIndex(forInput);
}

int CachedScanDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const {
    return wrapped_->getIndexOfDevice(device, asInput);
}

bool CachedScanDeviceType::hasSeparateInputsAndOutputs() const { return wrapped_->hasSeparateInputsAndOutputs(); }

juce::AudioIODevice* CachedScanDeviceType::createDevice(const juce::String& outputDeviceName,
                                                        const juce::String& inputDeviceName) {
    return wrapped_->createDevice(outputDeviceName, inputDeviceName);
}

void CachedScanDeviceManager::createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) {
    juce::OwnedArray<juce::AudioIODeviceType> plain;
    juce::AudioDeviceManager::createAudioDeviceTypes(plain);
    std::unique_ptr<juce::AudioIODeviceType> prepared = PreparedJack::TakeType();
    while (!plain.isEmpty()) {
        std::unique_ptr<juce::AudioIODeviceType> type(plain.removeAndReturn(0));
        // The move leaves prepared null, so at most one type is replaced; one that matches no name
        // is destroyed on return.
        if (prepared != nullptr && type->getTypeName() == prepared->getTypeName()) {
            type = std::move(prepared);
        }
        types.add(new CachedScanDeviceType(std::move(type)));
    }
}

CachedScanDeviceType* CachedScanDeviceManager::currentCachedType() const {
    return dynamic_cast<CachedScanDeviceType*>(getCurrentDeviceTypeObject());
}

}  // namespace audio
