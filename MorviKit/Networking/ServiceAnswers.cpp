#include "MorviKit/Networking/ServiceAnswers.h"

namespace morvi {

ServiceAnswers* ServiceAnswers::shared()
{
    // Never destroyed: a listener may outlive every other object of the process.
    static ServiceAnswers* const answers = new ServiceAnswers;
    return answers;
}

} // namespace morvi
