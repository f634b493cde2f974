"""The local processing service the editor calls over HTTP on 127.0.0.1."""
