// The forms without services of the help folder. Callers in other folders that are not yet handed
// the services use these; each looks its services up and hands on to the form that takes them.
#include "help/FeedbackWindow.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <QScrollArea>

namespace tovrika {

QScrollArea* FeedbackPage::makeFeedbackTab(UpdateNetwork& network, QWidget* parent) {
    return makeFeedbackTab(network,
                           FeedbackServices{platform::service<platform::Scheduler>(),
                                            platform::services().find<platform::Bundle>()},
                           parent);
}

} // namespace tovrika
