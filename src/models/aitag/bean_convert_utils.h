#pragma once

#include <QString>

#include <map>
#include <string>

namespace quorvel {

// Turns replies of the online services into plain records.
class BeanConvertUtils {
public:
    // The AI-content label record of a generate reply: those of the keys "Label",
    // "ContentProducer", "ProduceID", "ReservedCode1", "ContentPropagator",
    // "PropagateID" and "ReservedCode2" the top-level object holds, values as
    // UTF-8 (a value that is not a string reads as empty). Empty for a text that is
    // not a JSON object.
    static std::map<std::string, std::string> JStr2AiTagInfo(const QString& json_text);
};

}  // namespace quorvel
