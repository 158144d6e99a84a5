// Reporting what a call answered to the outcome observer
// (CeSetOutcomeObserver).
#pragma once

#include <ceplatform/observer.h>

namespace ce::observe {

// Cheap: whether an outcome observer is set, so that a call fills an
// outcome only then.
bool OutcomesObserved();

// Fills in the caller, the module whose code holds `returnAddress`, and the
// last error, and reports the outcome; the last error is kept.
void ReportOutcome(CeCallOutcome& outcome, const void* returnAddress);

} // namespace ce::observe
