"""The one exception family of the processing library.

Every failure a job reports is a `ProcessingError` whose message says, in plain English, what
failed and why. The subclasses say whose the failure is, which is all the callers need: the
command-line scripts print the message, and the service turns the kind into an HTTP status in
one place (`service/app.py`).
"""

from __future__ import annotations


class ProcessingError(Exception):
    """A job could not be done (a tool failed, a model could not be loaded, ...)."""


class InvalidInput(ProcessingError):
    """The caller's input cannot be used as given: a bad value, an unusable file.

    `field` names the request field at fault, when there is one; the message then starts
    with it ("keep_segments[2]: ends before it starts").
    """

    def __init__(self, message: str, *, field: str | None = None) -> None:
        super().__init__(f"{field}: {message}" if field else message)
        self.field = field


class FieldError(InvalidInput):
    """A named field of a request is wrong."""

    def __init__(self, field: str, message: str) -> None:
        super().__init__(message, field=field)


class NotFound(InvalidInput):
    """A file the job needs does not exist."""


class Forbidden(ProcessingError):
    """The request names a path the window never chose: a file the user did not open, or an
    output path that no save dialog gave."""


class Busy(ProcessingError):
    """The job cannot start now: another one holds what it needs."""


class ProviderError(ProcessingError):
    """An outside service the job relies on (a language-model provider) failed or refused."""


class Cancelled(ProcessingError):
    """The job was stopped before it finished because its caller went away."""
