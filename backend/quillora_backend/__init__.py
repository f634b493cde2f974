"""Quillora's media processing library: speech recognition, exports, captions and helpers.

The command-line scripts in the backend folder and the local processing service are thin
layers over the modules of this package.
"""
