/*
 * Lets the toolkit create the document from its class information.
 */
#include "app/TabrinoDoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabrinoDoc, wxObject);
