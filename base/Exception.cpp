/*
 * Hands the derived exception's text to AfxMessageBox and returns its answer.
 */
#include "base/Exception.h"

int CException::ReportError(UINT type) const
{
    return AfxMessageBox(GetErrorMessage(), type);
}
