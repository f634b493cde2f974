"""The one exception type of the processing library."""


class ProcessingError(Exception):
    """A job could not be done; the message says what failed and why, in plain English."""


class NotFound(ProcessingError):
    """A file the job needs does not exist."""
