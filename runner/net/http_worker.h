// The thread of one HTTP request: runs the transfer and fills the record.
#pragma once

// The argument is the request's HTTP_REQ_CONTEXT_WIN32; `finished` is set last.
void HTTP_Worker(void* request);
